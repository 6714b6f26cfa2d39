#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class StagedFiles;
}

class KRadarProfile;

// Profiles' files copied into one folder together or not at all. Each copy is written
// into a temporary folder beside the folder's files (platform::StagedFiles); Commit
// puts them all in place at once. A copy that is cancelled or fails, a Commit that
// fails, and Revert (or the destructor without Keep) after work that failed later, leave
// every file of the folder as it was: new files gone, replaced ones back byte for byte.
class KProfileCopies {
public:
    // `folder`: where the copies go. `name` (a file of the job, say the project file)
    // names the temporary folder, which the first copy makes.
    KProfileCopies(const std::string& folder, const std::string& name);
    KProfileCopies(const KProfileCopies&) = delete;
    KProfileCopies& operator=(const KProfileCopies&) = delete;
    ~KProfileCopies();

    // KRadarProfile::CopyFiles of `name` from `sourceFolder` into the folder: 0 copied,
    // 1 skipped (skipIfPresent, and the folder holds name + ".rad"), 2 failed; `error`
    // then says why, naming the file in the folder.
    int CopyFiles(const std::string& name, const std::string& sourceFolder, bool skipIfPresent = false,
                  std::string* error = nullptr);
    // The same for the channels of one line, all or none: 0 copied, 2 failed.
    int CopyFiles(const std::vector<std::string>& names, const std::string& sourceFolder,
                  std::string* error = nullptr);
    // KRadarProfile::SaveAs into the folder; false when it failed, `error` saying why.
    bool SaveAs(KRadarProfile& profile, std::string* error = nullptr);
    // Puts every copy made so far in its place. False, with every file as it was, when
    // one cannot be: FailedTarget() is that file, `error` says why.
    bool Commit(std::string* error = nullptr);
    const std::string& FailedTarget() const { return m_failedTarget; }
    // Puts back every file Commit replaced or added.
    void Revert();
    // The copies stay; the files they replaced go.
    void Keep();

private:
    // The temporary folder, made on first use; with '/' at its end. Empty, with `error`
    // set, when it cannot be made.
    std::string Stage(std::string* error);
    // Has Commit move the files a copy just `made` in the temporary folder onto their
    // targets. A target that cannot be replaced (a folder, a read-only file) fails the
    // copy at once, and its files go again.
    bool Take(const std::vector<std::string>& made, std::string* error);

    std::string m_folder;  // with '/' at its end
    std::string m_name;
    std::unique_ptr<platform::StagedFiles> m_staged;
    std::set<std::string> m_moved;  // the names Commit moves
    std::string m_failedTarget;
};
