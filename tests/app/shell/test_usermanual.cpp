// The user manual the build ships: a PDF of the whole manual where Help > User Manual
// looks for it, and the command that opens it. This program is built beside the
// program, so both look in the same folder.

#include "app/shell/commandids.h"
#include "app/shell/mainframe.h"
#include "app/shell/quarvisapp.h"
#include "platform/core/messagebox.h"
#include "platform/gui/opendocument.h"

#include "../appfixtures.h"
#include "testsupport.h"

#include <QAction>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kProgramDir = QUARVIS_PROGRAM_DIR;

// The standard output of a poppler tool run on `pdf`; fails the test when the tool
// cannot run.
QString Poppler(const char* tool, const QStringList& arguments)
{
    const QString program = QString::fromUtf8(tool);
    if (program.isEmpty() || program.endsWith(QStringLiteral("NOTFOUND"))) {
        ADD_FAILURE() << "poppler-utils are missing (scripts/setup.sh installs them)";
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The chapter titles of the manual's source, in order ("## " lines).
std::vector<QString> ChapterTitles()
{
    std::vector<QString> titles;
    const QString source = QString::fromStdString(testsupport::ReadFile(QUARVIS_MANUAL_SOURCE));
    for (const QString& line : source.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("## ")))
            titles.push_back(line.mid(3).trimmed());
    return titles;
}

// Whitespace as the text extractor breaks lines does not count, nor ligatures ("fi"
// may come out as one character).
QString Squeezed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).simplified();
}

class UserManualTest : public appfixtures::ProgramTest {
protected:
    void TearDown() override { platform::SetOpenDocumentResponder({}); }
};

TEST(UserManual, IsBuiltWhereTheProgramLooksForIt)
{
    const std::string path = CMainFrame::UserManualPath();
    EXPECT_EQ(path, kProgramDir + "/doc/Quarvis 2018.pdf");
    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_GE(bytes.size(), 5u) << path;
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

// The text of every page of the manual, whitespace squeezed, page 1 first.
QStringList PageTexts(const QString& pdf)
{
    QStringList pages = Poppler(QUARVIS_PDFTOTEXT, {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // The extractor ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = Squeezed(page);
    return pages;
}

TEST(UserManual, IsAnA4DocumentOfNumberedPages)
{
    const QString pdf = QString::fromStdString(CMainFrame::UserManualPath());
    const QString info = Poppler(QUARVIS_PDFINFO, {pdf});
    const QRegularExpressionMatch pagesLine = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption).match(info);
    ASSERT_TRUE(pagesLine.hasMatch()) << info.toStdString();
    const int pages = pagesLine.captured(1).toInt();
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+Quarvis 2018 User Manual$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();

    const QStringList texts = PageTexts(pdf);
    ASSERT_EQ(texts.size(), pages);
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(texts[i].contains(QStringLiteral("%1 / %2").arg(i + 1).arg(pages))) << "page " << i + 1;
}

// The first page lists every chapter of the source with a page number, and each chapter
// does start on the page the contents give: nothing of the source is lost on the way.
TEST(UserManual, ContentsNameEveryChapterWithThePageItStartsOn)
{
    const QStringList texts = PageTexts(QString::fromStdString(CMainFrame::UserManualPath()));
    ASSERT_GT(texts.size(), 1);
    const std::vector<QString> chapters = ChapterTitles();
    ASSERT_GT(chapters.size(), 1u);
    int previous = 2;
    for (const QString& chapter : chapters) {
        const QString title = Squeezed(chapter);
        const QRegularExpressionMatch entry =
            QRegularExpression(QRegularExpression::escape(title) + QStringLiteral(" (\\d+)\\b")).match(texts[0]);
        ASSERT_TRUE(entry.hasMatch()) << "the contents do not list \"" << title.toStdString() << "\"";
        const int page = entry.captured(1).toInt();
        EXPECT_GE(page, previous) << title.toStdString();
        ASSERT_LE(page, texts.size()) << title.toStdString();
        EXPECT_TRUE(texts[page - 1].contains(title)) << "\"" << title.toStdString() << "\" is not on page " << page;
        previous = page;
    }
}

TEST_F(UserManualTest, HelpUserManualOpensTheShippedManualWithoutAnErrorBox)
{
    std::vector<std::string> opened;
    platform::SetOpenDocumentResponder([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    frame->GetAction(ID_HELP_USER_MANUAL)->trigger();
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ(opened, std::vector<std::string>{CMainFrame::UserManualPath()});
}

// Where no viewer can be started the user learns where the manual is, so as to open it
// by hand: the message ends with its whole path on a line of its own.
TEST_F(UserManualTest, WithoutAViewerTheMessageNamesTheManualsFile)
{
    platform::SetOpenDocumentResponder([](const std::string&) { return false; });
    frame->GetAction(ID_HELP_USER_MANUAL)->trigger();
    const std::string path = CMainFrame::UserManualPath();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    const testsupport::RecordedBox& box = testsupport::Boxes()[0];
    EXPECT_EQ(box.text, std::string(CMainFrame::kUserManualNoViewer) + "\n" + path);
    EXPECT_EQ(box.text.substr(box.text.rfind('\n') + 1), path);
    EXPECT_NE(box.text.find("PDF viewer"), std::string::npos);
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.flags, platform::MB_OK | platform::MB_ICONWARNING);
}

}  // namespace
