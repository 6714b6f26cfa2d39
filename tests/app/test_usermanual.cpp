// The user manual the build ships: a PDF of the whole manual where Help > User Manual
// looks for it, and the command that opens it. This program is built beside the
// program, so both look in the same folder.

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/quarvisapp.h"
#include "platform/gui/opendocument.h"

#include "appfixtures.h"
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

// Whitespace as the text extractor breaks lines does not count.
QString Squeezed(const QString& text)
{
    return text.simplified();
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

TEST(UserManual, IsAnA4DocumentOfNumberedPagesHoldingEveryChapter)
{
    const QString pdf = QString::fromStdString(CMainFrame::UserManualPath());
    const QString info = Poppler(QUARVIS_PDFINFO, {pdf});
    const QRegularExpressionMatch pagesLine = QRegularExpression(QStringLiteral("\\nPages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pagesLine.hasMatch()) << info.toStdString();
    const int pages = pagesLine.captured(1).toInt();
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("\\nTitle:\\s+Quarvis 2018 User Manual\\n"))))
        << info.toStdString();

    // One text per page; each page carries its number.
    const QStringList pageTexts = Poppler(QUARVIS_PDFTOTEXT, {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    ASSERT_GE(pageTexts.size(), pages);
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(pageTexts[i].contains(QStringLiteral("%1 / %2").arg(i + 1).arg(pages))) << "page " << i + 1;

    // Every chapter of the source comes out as text, in the source's order.
    const std::vector<QString> chapters = ChapterTitles();
    ASSERT_GT(chapters.size(), 1u);
    const QString text = Squeezed(pageTexts.join(QLatin1Char(' ')));
    qsizetype from = 0;
    for (const QString& chapter : chapters) {
        const qsizetype at = text.indexOf(Squeezed(chapter), from);
        EXPECT_GE(at, 0) << "chapter \"" << chapter.toStdString() << "\" is missing or out of order";
        if (at >= 0)
            from = at + 1;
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

TEST_F(UserManualTest, AManualTheDesktopCannotShowIsReported)
{
    platform::SetOpenDocumentResponder([](const std::string&) { return false; });
    frame->GetAction(ID_HELP_USER_MANUAL)->trigger();
    const std::string path = CMainFrame::UserManualPath();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "The user manual\n" + path + "\ncould not be opened.");
    EXPECT_EQ(testsupport::Boxes()[0].caption, "Error");
}

}  // namespace
