// The Filter Manager: its lists and buttons, keys, file buttons and OK/Cancel, driven
// with clicks and keys; and the list-editing exports that show it.

#include "filterfactory.h"
#include "filtermanager.h"
#include "filtermanagerdlg.h"
#include "platform/gui/filedlg.h"
#include "testsupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The display names in the order the registry must give them.
const std::vector<std::string> kFilterNames = {
    "DC adjustment", "Time gain", "Delete mean trace", "Average", "Median",         "Custom gain",
    "AGC",           "Threshold", "FIR",               "Triangular FIR", "HFIR",
};

// Collects the text of each row, top to bottom.
std::vector<std::string> Rows(const QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

std::vector<std::string> Names(const CFilterManager& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    return names;
}

// A filter of no registered class: records how its settings were opened; applying it
// adds `m_add` to every sample.
class ProbeFilter : public CFilter {
public:
    // Type 99 and the name are given directly, not taken from a factory, so the filter has no
    // registered class.
    explicit ProbeFilter(const char* name, float add = 0.0f) : m_name(name), m_add(add) {}
    const char* GetName() const override { return m_name; }
    int GetType() const override { return 99; }
    bool Load(std::istream&) override { return true; }
    bool Save(std::ostream&) override { return true; }
    bool GetInfo(FilterInfo* info) override { return PrepareInfo(info, 0); }
    bool Apply(const float* src, float* dst, const MeasureInfo* info) override
    {
        for (std::size_t i = 0; i < BlockSize(info); ++i)
            dst[i] = src[i] + m_add;
        return true;
    }
    bool Edit(platform::WindowHandle parent) override
    {
        ++m_edits;
        m_parent = parent;
        // The editing code sets g_is32bit and the preview globals before opening the settings;
        // these fields keep them for the test.
        m_is32bit = g_is32bit;
        m_info = g_previewInfo;
        if (g_previewIn && g_previewInfo)
            m_preview.assign(g_previewIn, g_previewIn + BlockSize(g_previewInfo));
        return true;
    }

    const char* m_name;
    float m_add;
    int m_edits = 0;
    platform::WindowHandle m_parent = nullptr;
    int m_is32bit = -1;
    const MeasureInfo* m_info = nullptr;
    std::vector<float> m_preview;
};

// Cancels every modal dialog other than the Filter Manager (a filter's settings) and
// counts them, so adding a filter never waits for a person.
class SettingsCloser {
public:
    SettingsCloser()
    {
        // The timer runs on the event loop every 5 ms. It can therefore reach a modal dialog
        // opened from inside a click handler, whose own nested loop keeps the timer firing.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Only QDialog windows are rejected and counted; other modal widgets are left alone.
            if (modal && !qobject_cast<CFilterManagerDialog*>(modal)) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    ++closed;
                    dialog->reject();
                }
            }
        });
        m_timer.start();
    }
    int closed = 0;

private:
    QTimer m_timer;
};

class FilterManagerDialogTest : public testing::Test {
protected:
    // data holds samples * traces = 4 * 3 = 12 shorts: 0, 10, …, 110. This initializer reads info,
    // which works only because info is declared before data.
    FilterManagerDialogTest() : data(static_cast<std::size_t>(info.samples * info.traces))
    {
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<short>(i * 10);
    }
    void SetUp() override
    {
        // The dialog's edits set g_is32bit, so its value is restored after each test.
        savedWidth = g_is32bit;
        ASSERT_FALSE(FilterFactories().empty()) << "no filter class is registered";
        // Every file dialog is answered with fileAnswer and recorded. An empty fileAnswer stands
        // for the user cancelling.
        platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
            requests.push_back(request);
            return fileAnswer;
        });
    }
    void TearDown() override
    {
        platform::SetFileDialogResponder({});
        g_is32bit = savedWidth;
    }

    // A settings dialog was opened for a filter: the base's box, or a real dialog.
    int SettingsShown() const
    {
        // A settings dialog counts once whether the closer rejected it or the base's box stood in
        // for it.
        int shown = closer.closed;
        for (const testsupport::RecordedBox& box : testsupport::Boxes())
            if (box.caption == "Not implemented")
                ++shown;
        return shown;
    }

    std::unique_ptr<CFilterManagerDialog> Open()
    {
        // The dialog is shown without a modal loop, so the test can drive it directly with 16-bit
        // data.
        auto dialog = std::make_unique<CFilterManagerDialog>(nullptr, data.data(), &info);
        dialog->show();
        return dialog;
    }

    static void Click(QPushButton* button)
    {
        // A failed ASSERT here ends only this helper, not the calling test, but it still marks the
        // test failed.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void Select(QListWidget* list, int row)
    {
        // The click lands on the center of the row's rectangle, as a person's would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(row, SelectedRow(list));
    }

    // A person's double click: press and release, then the double click.
    static void DoubleClick(QListWidget* list, const QPoint& at)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // A definition file of the first `count` registered filters, with their defaults.
    std::string WriteList(std::size_t count, std::vector<std::string>& names)
    {
        CFilterManager list;
        names.clear();
        // count is capped at the number of registered factories, so names may hold fewer than
        // count.
        for (std::size_t i = 0; i < count && i < FilterFactories().size(); ++i) {
            list.Add(FilterFactories()[i]->Create());
            names.push_back(FilterFactories()[i]->GetDisplayName());
        }
        const std::string path = testsupport::ScratchDir() + "/list.fdf";
        EXPECT_TRUE(list.Save(path.c_str()));
        return path;
    }

    MeasureInfo info = [] {
        MeasureInfo i;
        i.samples = 4;
        i.traces = 3;
        i.samplingFrequency = 1000.0;
        return i;
    }();
    std::vector<short> data;
    SettingsCloser closer;
    std::vector<platform::FileDialogRequest> requests;
    std::optional<std::string> fileAnswer;
    int savedWidth = 0;
};

// All three action buttons start disabled, since nothing is selected yet.
TEST_F(FilterManagerDialogTest, ShowsItsCaptionsAndTheRegisteredFiltersInRegistryOrder)
{
    auto dialog = Open();
    EXPECT_EQ("Filter Manager", dialog->windowTitle().toStdString());
    std::vector<std::string> groups;
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
        groups.push_back(group->title().toStdString());
    EXPECT_EQ((std::vector<std::string>{"Filters available", "Filters applied"}), groups);
    EXPECT_EQ("&Add >>", dialog->m_addButton->text().toStdString());
    EXPECT_EQ("&Edit", dialog->m_editButton->text().toStdString());
    EXPECT_EQ("&Remove", dialog->m_removeButton->text().toStdString());
    EXPECT_EQ("&Load list", dialog->m_loadButton->text().toStdString());
    EXPECT_EQ("&Save list", dialog->m_saveButton->text().toStdString());
    EXPECT_EQ("&OK", dialog->m_okButton->text().toStdString());
    EXPECT_EQ("&Cancel", dialog->m_cancelButton->text().toStdString());
    EXPECT_TRUE(dialog->m_okButton->isDefault());
    EXPECT_FALSE(dialog->m_addButton->isEnabled());
    EXPECT_FALSE(dialog->m_editButton->isEnabled());
    EXPECT_FALSE(dialog->m_removeButton->isEnabled());

    // The registry's names, which must be the eleven in their order (as far as the
    // classes are registered).
    const std::vector<std::string> rows = Rows(dialog->m_availableList);
    std::vector<std::string> registered;
    for (const CFilterFactory* factory : FilterFactories())
        registered.push_back(factory->GetDisplayName());
    EXPECT_EQ(registered, rows);
    std::size_t next = 0;
    for (const std::string& row : rows) {
        // next only moves forward through kFilterNames. A registered name that is missing, or that
        // comes earlier than the previous row's name, runs next past the end and fails.
        while (next < kFilterNames.size() && kFilterNames[next] != row)
            ++next;
        EXPECT_LT(next, kFilterNames.size()) << "\"" << row << "\" is unknown or out of order";
        ++next;
    }
    EXPECT_LE(rows.size(), kFilterNames.size());
}

TEST_F(FilterManagerDialogTest, AddAppendsTheChosenFilterAndOpensItsSettingsAtOnce)
{
    auto dialog = Open();
    const std::size_t last = FilterFactories().size() - 1;
    // RefreshApplied must follow a direct change to m_list, or the applied list would not show it.
    dialog->m_list.Add(new ProbeFilter("Probe"));
    dialog->RefreshApplied();

    Select(dialog->m_availableList, static_cast<int>(last));
    EXPECT_TRUE(dialog->m_addButton->isEnabled());
    Click(dialog->m_addButton);
    ASSERT_EQ(2, dialog->m_list.GetSize());
    EXPECT_STREQ(FilterFactories()[last]->GetDisplayName(), dialog->m_list.GetAt(1)->GetName());
    EXPECT_EQ((std::vector<std::string>{"Probe", FilterFactories()[last]->GetDisplayName()}),
              Rows(dialog->m_appliedList));
    EXPECT_EQ(1, SelectedRow(dialog->m_appliedList));
    EXPECT_TRUE(dialog->m_editButton->isEnabled());
    EXPECT_TRUE(dialog->m_removeButton->isEnabled());
    EXPECT_EQ(1, SettingsShown());

    // Its settings were cancelled: it stays, with its defaults.
    std::string added, fresh;
    CFilterManager defaults;
    defaults.Add(FilterFactories()[last]->Create());
    ASSERT_TRUE(defaults.Serialize(fresh));
    CFilterManager copy;
    // The filter is cloned because copy takes ownership of what it is given, and the dialog's list
    // still owns the original.
    copy.Add(CFilterManager::CloneFilter(dialog->m_list.GetAt(1)));
    ASSERT_TRUE(copy.Serialize(added));
    EXPECT_EQ(fresh, added);

    // A double click on a row and the space bar add as well.
    const QRect firstRow = dialog->m_availableList->visualItemRect(dialog->m_availableList->item(0));
    // The double click adds row 0. The space bar then adds the row still selected in the available
    // list, which is row 0 again.
    DoubleClick(dialog->m_availableList, firstRow.center());
    EXPECT_EQ(3, dialog->m_list.GetSize());
    EXPECT_EQ(2, SettingsShown());
    QTest::keyClick(dialog->m_availableList, Qt::Key_Space);
    EXPECT_EQ(4, dialog->m_list.GetSize());
    EXPECT_EQ(3, SettingsShown());
    EXPECT_EQ(3, SelectedRow(dialog->m_appliedList));
    EXPECT_STREQ(FilterFactories()[0]->GetDisplayName(), dialog->m_list.GetAt(3)->GetName());
}

TEST_F(FilterManagerDialogTest, NothingIsAddedWithoutAChosenType)
{
    auto dialog = Open();
    // Empty space below the rows, with no row selected.
    QListWidget* available = dialog->m_availableList;
    const QPoint below(5, available->viewport()->height() - 3);
    // This confirms the point really is below every row.
    ASSERT_EQ(nullptr, available->itemAt(below));
    DoubleClick(available, below);
    QTest::keyClick(available, Qt::Key_Space);
    // Calling OnAdd directly, with no row chosen, must not add anything either.
    dialog->OnAdd();
    EXPECT_EQ(0, dialog->m_list.GetSize());
    EXPECT_EQ(0, dialog->m_appliedList->count());
    EXPECT_FALSE(dialog->m_addButton->isEnabled());
    EXPECT_EQ(0, SettingsShown());
}

TEST_F(FilterManagerDialogTest, EditOpensTheSelectedFilterOverTheDataAsTheFiltersBeforeItLeaveIt)
{
    auto dialog = Open();
    auto* first = new ProbeFilter("First", 1.0f);
    auto* second = new ProbeFilter("Second", 100.0f);
    dialog->m_list.Add(first);
    dialog->m_list.Add(second);
    dialog->RefreshApplied();
    EXPECT_FALSE(dialog->m_editButton->isEnabled());

    Select(dialog->m_appliedList, 1);
    Click(dialog->m_editButton);
    ASSERT_EQ(1, second->m_edits);
    EXPECT_EQ(0, first->m_edits);
    EXPECT_EQ(platform::WindowHandle(static_cast<QWidget*>(dialog.get())), second->m_parent);
    EXPECT_EQ(0, second->m_is32bit);
    // The pointer given to the dialog is passed on as is, not copied.
    EXPECT_EQ(&info, second->m_info);
    ASSERT_EQ(data.size(), second->m_preview.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(static_cast<float>(data[i]) + 1.0f, second->m_preview[i]);

    // Space and a double click in the applied list edit too; the names stay.
    QTest::keyClick(dialog->m_appliedList, Qt::Key_Space);
    EXPECT_EQ(2, second->m_edits);
    const QRect row = dialog->m_appliedList->visualItemRect(dialog->m_appliedList->item(0));
    DoubleClick(dialog->m_appliedList, row.center());
    EXPECT_EQ(1, first->m_edits);
    ASSERT_EQ(data.size(), first->m_preview.size());
    // data[5] is 50, and First is previewed over the raw data.
    EXPECT_EQ(static_cast<float>(data[5]), first->m_preview[5]);  // nothing stands before it
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), Rows(dialog->m_appliedList));
}

TEST_F(FilterManagerDialogTest, ThirtyTwoBitDataGoesToTheSettingsAsThirtyTwoBit)
{
    std::vector<int> data32 = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2147483647, -2147483647 - 1};
    CFilterManagerDialog dialog(nullptr, data32.data(), &info);
    dialog.show();
    EXPECT_EQ(data32.data(), dialog.m_pData32);
    EXPECT_EQ(nullptr, dialog.m_pData16);
    auto* probe = new ProbeFilter("Probe");
    dialog.m_list.Add(probe);
    dialog.RefreshApplied();
    Select(dialog.m_appliedList, 0);
    Click(dialog.m_editButton);
    ASSERT_EQ(1, probe->m_edits);
    EXPECT_EQ(1, probe->m_is32bit);
    ASSERT_EQ(data32.size(), probe->m_preview.size());
    EXPECT_EQ(5.0f, probe->m_preview[0]);
    // INT_MAX has no exact float; it becomes 2^31, 2147483648.0f.
    EXPECT_EQ(2147483648.0f, probe->m_preview[10]);
}

TEST_F(FilterManagerDialogTest, RemoveKeepsASelectionWhereItCan)
{
    auto dialog = Open();
    for (const char* name : {"A", "B", "C"})
        dialog->m_list.Add(new ProbeFilter(name));
    dialog->RefreshApplied();

    // The last of three: the new last row is selected.
    Select(dialog->m_appliedList, 2);
    Click(dialog->m_removeButton);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Rows(dialog->m_appliedList));
    // Removing the last of three rows selects row 1, the new last row.
    EXPECT_EQ(1, SelectedRow(dialog->m_appliedList));
    // A middle row: the same row number again.
    dialog->m_list.Add(new ProbeFilter("D"));
    dialog->RefreshApplied();
    Select(dialog->m_appliedList, 1);
    QTest::keyClick(dialog->m_appliedList, Qt::Key_Delete);
    EXPECT_EQ((std::vector<std::string>{"A", "D"}), Names(dialog->m_list));
    EXPECT_EQ(1, SelectedRow(dialog->m_appliedList));
    // Delete in the available list does nothing.
    Select(dialog->m_availableList, 0);
    QTest::keyClick(dialog->m_availableList, Qt::Key_Delete);
    EXPECT_EQ(2, dialog->m_list.GetSize());
    // The only row: no selection is left and Edit and Remove are off.
    Select(dialog->m_appliedList, 0);
    Click(dialog->m_removeButton);
    Select(dialog->m_appliedList, 0);
    QTest::keyClick(dialog->m_appliedList, Qt::Key_Delete);
    EXPECT_EQ(0, dialog->m_list.GetSize());
    // When the last row is removed, the selection and the Edit and Remove buttons go with it.
    EXPECT_EQ(-1, SelectedRow(dialog->m_appliedList));
    EXPECT_FALSE(dialog->m_editButton->isEnabled());
    EXPECT_FALSE(dialog->m_removeButton->isEnabled());
    QTest::keyClick(dialog->m_appliedList, Qt::Key_Delete);  // nothing left to remove
    EXPECT_EQ(0, SettingsShown());
}

TEST_F(FilterManagerDialogTest, LoadListReadsTheChosenFileIntoTheWorkingChain)
{
    std::vector<std::string> names;
    const std::string path = WriteList(3, names);
    auto dialog = Open();
    dialog->m_list.Add(new ProbeFilter("Old"));
    dialog->RefreshApplied();

    // The responder hands this path back as the user's choice.
    fileAnswer = path;
    Click(dialog->m_loadButton);
    ASSERT_EQ(1u, requests.size());
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ("fdf", requests[0].defaultExtension);
    EXPECT_EQ("", requests[0].fileName);
    EXPECT_EQ("GPR filter files (*.fdf)|*.fdf", requests[0].filter);
    EXPECT_TRUE(requests[0].flags & platform::OFN_FILEMUSTEXIST);
    EXPECT_EQ(platform::WindowHandle(static_cast<QWidget*>(dialog.get())), requests[0].owner);
    EXPECT_EQ(names, Rows(dialog->m_appliedList));
    EXPECT_EQ(names, Names(dialog->m_list));
    // A successful load makes the chosen file the list's remembered path.
    EXPECT_EQ(path, dialog->m_list.GetFileName());
    EXPECT_TRUE(testsupport::Boxes().empty());

    // The next dialog starts at the remembered file.
    Click(dialog->m_loadButton);
    ASSERT_EQ(2u, requests.size());
    // The second dialog is given the remembered file as its starting name.
    EXPECT_EQ(path, requests[1].fileName);

    // A file without filter lines empties the chain.
    fileAnswer = testsupport::WriteFile(testsupport::ScratchDir() + "/empty.fdf", "nothing here\r\n");
    Click(dialog->m_loadButton);
    // A file with no filter lines loads without error, and the chain is then empty.
    EXPECT_EQ(0, dialog->m_appliedList->count());
    EXPECT_EQ(0, dialog->m_list.GetSize());
}

TEST_F(FilterManagerDialogTest, AFailedLoadSaysSoAndKeepsTheChain)
{
    const std::string dir = testsupport::ScratchDir();
    const std::string broken = testsupport::WriteFile(dir + "/broken.fdf", "FILTER:1\r\nSTART:3\r\n");
    // A file that does not exist and a file missing a key both fail with the same box.
    for (const std::string& answer : {dir + "/missing.fdf", broken}) {
        testsupport::ResetBoxes();
        auto dialog = Open();
        dialog->m_list.Add(new ProbeFilter("Kept"));
        dialog->RefreshApplied();
        fileAnswer = answer;
        Click(dialog->m_loadButton);
        ASSERT_EQ(1u, testsupport::Boxes().size()) << answer;
        EXPECT_EQ("Unable to load filter definitions from file.", testsupport::Boxes()[0].text);
        EXPECT_EQ("File load error", testsupport::Boxes()[0].caption);
        EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
        EXPECT_EQ((std::vector<std::string>{"Kept"}), Rows(dialog->m_appliedList));
        // The dialog's list had no path, and a failed load leaves it without one.
        EXPECT_EQ("", dialog->m_list.GetFileName());
    }
    // Cancelling the file dialog does nothing at all.
    testsupport::ResetBoxes();
    auto dialog = Open();
    fileAnswer.reset();
    Click(dialog->m_loadButton);
    // With fileAnswer empty, both file dialogs count as cancelled: no box appears and no file is
    // touched.
    Click(dialog->m_saveButton);
    EXPECT_TRUE(testsupport::Boxes().empty());
    EXPECT_EQ("", dialog->m_list.GetFileName());
}

TEST_F(FilterManagerDialogTest, SaveListWritesTheWorkingChain)
{
    std::vector<std::string> names;
    const std::string loaded = WriteList(2, names);
    auto dialog = Open();
    fileAnswer = loaded;
    Click(dialog->m_loadButton);
    ASSERT_EQ(names, Rows(dialog->m_appliedList));

    const std::string target = testsupport::ScratchDir() + "/saved";  // no extension typed
    // The responder returns the name with no extension; the dialog adds ".fdf" before saving.
    fileAnswer = target;
    Click(dialog->m_saveButton);
    ASSERT_EQ(2u, requests.size());
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ("fdf", requests[1].defaultExtension);
    // The save dialog starts at the list's remembered path, the file loaded above.
    EXPECT_EQ(loaded, requests[1].fileName);
    EXPECT_EQ("GPR filter files (*.fdf)|*.fdf", requests[1].filter);
    EXPECT_TRUE(requests[1].flags & platform::OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(requests[1].flags & platform::OFN_PATHMUSTEXIST);
    EXPECT_EQ(testsupport::ReadFile(loaded), testsupport::ReadFile(target + ".fdf"));
    EXPECT_EQ(target + ".fdf", dialog->m_list.GetFileName());
    EXPECT_TRUE(testsupport::Boxes().empty());

    fileAnswer = testsupport::ScratchDir() + "/no such folder/list.fdf";
    Click(dialog->m_saveButton);
    ASSERT_EQ(1u, testsupport::Boxes().size());
    EXPECT_EQ("Unable to save filter definitions to file.", testsupport::Boxes()[0].text);
    EXPECT_EQ("File save error", testsupport::Boxes()[0].caption);
    EXPECT_EQ(platform::MB_OK | platform::MB_ICONWARNING, testsupport::Boxes()[0].flags);
    // A failed save leaves the remembered path at the last good save.
    EXPECT_EQ(target + ".fdf", dialog->m_list.GetFileName());
}

// Runs `step` on the Filter Manager once it runs modally.
void WhenShown(std::function<void(CFilterManagerDialog&)> step)
{
    // The timer is on the heap because it must outlive this call and fire inside the modal loop
    // that the next edit call starts. It deletes itself once it finds the dialog.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<CFilterManagerDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopping first keeps the step from running twice for the same dialog.
        timer->stop();
        timer->deleteLater();
        // Never leave a test waiting on a dialog that a failed step left open.
        QTimer::singleShot(10000, dialog, [guard = QPointer<CFilterManagerDialog>(dialog)] {
            if (guard)
                guard->reject();
        });
        step(*dialog);
    });
    timer->start();
}

TEST_F(FilterManagerDialogTest, OnlyOkTakesTheEditBack)
{
    std::vector<std::string> names;
    const std::string path = WriteList(2, names);
    CFilterManager list;
    ASSERT_TRUE(list.Load(path.c_str()));
    const std::vector<std::string> before = Names(list);
    std::string beforeText;
    ASSERT_TRUE(list.Serialize(beforeText));

    // Cancel after adding, removing and loading: nothing changes.
    const std::string other = WriteList(1, names);
    // The Load click inside the step is answered with the one-filter file, which was written to
    // the same path.
    fileAnswer = other;
    WhenShown([](CFilterManagerDialog& dialog) {
        EXPECT_EQ(2, dialog.m_appliedList->count());
        Select(dialog.m_appliedList, 0);
        Click(dialog.m_removeButton);
        Select(dialog.m_availableList, 0);
        Click(dialog.m_addButton);
        Click(dialog.m_loadButton);
        Click(dialog.m_cancelButton);
    });
    // Edit works on a copy, and Cancel returns false: the names, the serialized text and the path
    // all stay as before.
    EXPECT_FALSE(list.Edit(nullptr, data.data(), &info));
    EXPECT_EQ(before, Names(list));
    std::string afterText;
    ASSERT_TRUE(list.Serialize(afterText));
    EXPECT_EQ(beforeText, afterText);
    EXPECT_EQ(path, list.GetFileName());

    // Escape cancels as well.
    WhenShown([](CFilterManagerDialog& dialog) {
        Select(dialog.m_appliedList, 0);
        Click(dialog.m_removeButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(list.Edit(nullptr, data.data(), &info));
    EXPECT_EQ(before, Names(list));

    // OK takes the chain and the remembered path.
    WhenShown([](CFilterManagerDialog& dialog) {
        Click(dialog.m_loadButton);
        // 1 % count picks row 1, or row 0 when only one class is registered. The expected names
        // below use the same index.
        Select(dialog.m_availableList, 1 % dialog.m_availableList->count());
        Click(dialog.m_addButton);
        Click(dialog.m_okButton);
    });
    EXPECT_TRUE(list.Edit(nullptr, data.data(), &info));
    std::vector<std::string> expected = names;
    expected.push_back(FilterFactories()[1 % FilterFactories().size()]->GetDisplayName());
    EXPECT_EQ(expected, Names(list));
    // OK takes the working copy's path as well, the file loaded in the dialog.
    EXPECT_EQ(other, list.GetFileName());
}

TEST_F(FilterManagerDialogTest, TheListEditExportsShowTheManagerOverTheirData)
{
    FilterListHandle handle = FilterListCreate();
    ASSERT_NE(nullptr, handle);

    // 16-bit, OK after adding a filter.
    WhenShown([this](CFilterManagerDialog& dialog) {
        EXPECT_NE(nullptr, dialog.m_pData16);
        EXPECT_EQ(nullptr, dialog.m_pData32);
        EXPECT_EQ(info.samples, dialog.m_pInfo->samples);
        EXPECT_EQ(info.traces, dialog.m_pInfo->traces);
        Select(dialog.m_availableList, 0);
        Click(dialog.m_addButton);
        Click(dialog.m_okButton);
    });
    // The export returns 1 for OK and 0 for Cancel. It takes the info by value, yet the dialog
    // sees the same sizes.
    EXPECT_EQ(1, FilterListEdit(handle, nullptr, data.data(), info));
    EXPECT_EQ(1, FilterListGetSize(handle));

    // 32-bit, Cancel after removing it: 0 and the list as it was.
    std::vector<int> data32(data.begin(), data.end());
    WhenShown([](CFilterManagerDialog& dialog) {
        EXPECT_NE(nullptr, dialog.m_pData32);
        EXPECT_EQ(nullptr, dialog.m_pData16);
        Select(dialog.m_appliedList, 0);
        QTest::keyClick(dialog.m_appliedList, Qt::Key_Delete);
        EXPECT_EQ(0, dialog.m_appliedList->count());
        Click(dialog.m_cancelButton);
    });
    EXPECT_EQ(0, FilterListEdit32(handle, nullptr, data32.data(), info));
    EXPECT_EQ(1, FilterListGetSize(handle));

    // 32-bit, OK after removing it.
    WhenShown([](CFilterManagerDialog& dialog) {
        Select(dialog.m_appliedList, 0);
        Click(dialog.m_removeButton);
        Click(dialog.m_okButton);
    });
    EXPECT_EQ(1, FilterListEdit32(handle, nullptr, data32.data(), info));
    EXPECT_EQ(0, FilterListGetSize(handle));

    // A parent window owns the dialog.
    QWidget parent;
    parent.show();
    WhenShown([&parent](CFilterManagerDialog& dialog) {
        EXPECT_EQ(&parent, dialog.parentWidget());
        Click(dialog.m_okButton);
    });
    EXPECT_EQ(1, FilterListEdit(handle, &parent, data.data(), info));
    // FilterListDestroy returns 1 here on success.
    EXPECT_EQ(1, FilterListDestroy(handle));
}

}  // namespace
