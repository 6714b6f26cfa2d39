#pragma once

#include "platformapi.h"

#include <string>
#include <vector>

namespace platform {

// Files that take their places in one folder together or not at all. They are written
// first into a private temporary folder inside that folder (see tempfiles.h), under
// names of the caller's choice; Commit then moves each onto its target, keeping every
// file it replaces or removes aside, so that a failure, Revert or the destructor puts
// every target back as it was. Keep makes the change final. Moves within one folder are
// renames: a large set commits in moments, whatever its size.
class PLATFORM_API StagedFiles {
public:
    // `folder` (with or without '/' at its end) is where the targets lie; `name`, the
    // main file of the set, names the temporary folder as tempfiles.h tells.
    StagedFiles(const std::string& folder, const std::string& name);
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    // Without Keep: a commit is taken back. The temporary folder goes with all in it.
    ~StagedFiles();

    // False when the temporary folder could not be made; Error() says why.
    bool IsOpen() const { return !m_folder.empty(); }
    // Where the files are written: the temporary folder, with '/' at its end.
    const std::string& Folder() const { return m_folder; }
    const std::string& Error() const { return m_error; }
    // `text` (a reason a write into Folder() failed) with Folder() named as the folder
    // of the targets, where the user looks for the files.
    std::string InTargetFolder(std::string text) const;

    // At Commit, the file `name` of Folder() replaces `target`; a target that is a
    // symbolic link is written through, as ReplacementFile does. Without `replace` the
    // target must not be there: the caller found nothing there, and a file that has
    // appeared since (up to the moment it would be replaced) stops the commit.
    void Move(const std::string& name, const std::string& target, bool replace = true);
    // At Commit, `target` goes (when it is there); a link goes itself, not what it names.
    void Remove(const std::string& target);
    // At Commit, nothing may be at `target`: the caller found nothing there, and a file
    // that has appeared since stops the commit.
    void RequireFree(const std::string& target);
    // Carries out every Move and Remove in order. A target that is a folder or marked
    // read-only (IsReadOnlyFile), or one that must not be there and is, is refused
    // before anything moves. False on any failure, with every target as it was;
    // FailedTarget() and Error() say where and why.
    bool Commit();
    const std::string& FailedTarget() const { return m_failedTarget; }
    // Puts every target back as it was before Commit.
    void Revert();
    // The committed files stay; those they replaced go.
    void Keep();

private:
    struct Step {
        std::string name;    // in m_folder; empty for a removal or a target kept free
        std::string target;  // as given
        bool replace = true;  // a file at the target may be replaced or removed
        std::string path;    // the file replaced: the target, or the file its links lead to
        std::string kept;    // where the old file was kept; empty when there was none
        bool done = false;
    };
    bool Fail(const Step& step, const std::string& what, int error);
    // A name in m_folder that nothing has.
    std::string FreeName();

    std::string m_folder;
    std::string m_targetFolder;  // with '/' at its end, or ""
    std::string m_error;
    std::string m_failedTarget;
    std::vector<Step> m_steps;
    int m_nextKept = 0;
    bool m_committed = false;
};

}  // namespace platform
