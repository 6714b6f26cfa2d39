/*
 * Stages profile copies in a temporary folder and queues their moves onto the target folder, so
 * that one commit puts them all in place. Each CopyFiles or SaveAs call gets the staging folder
 * through Stage and writes every file of the job there. On any failure it deletes what it wrote
 * before returning. On success, Take checks every target and only then registers the moves with
 * the one shared StagedFiles object. That object is created on the first copy, so Commit, Revert
 * and Keep do nothing before it.
 */
#include "profilecopies.h"

#include "pathhelpers.h"
#include "radarprofile.h"

#include "platform/core/atomicfile.h"
#include "platform/core/pathcase.h"
#include "platform/core/readablefile.h"
#include "platform/core/stagedfiles.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Why the copy of a file may not take the place of `target`; empty when it may.
std::string WhyNotReplaceable(const std::string& target)
{
    // Links are followed so the checks below look at the file that would really be replaced; when
    // that fails, the message takes its cause from errno.
    std::string path;
    if (!platform::FollowLinks(target, path))
        return "cannot replace " + target + ": " + std::strerror(errno);
    struct stat st {};
    // A folder under the file's name cannot be replaced by a file; a failing lstat, as for a
    // target not there yet, passes.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "cannot replace " + path + ": " + std::strerror(EISDIR);
    if (platform::IsReadOnlyFile(path))
        return platform::kReadOnlyReason;
    return {};
}

}  // namespace

KProfileCopies::KProfileCopies(const std::string& folder, const std::string& name)
    : m_folder(platform::NormalizeSeparators(folder)), m_name(name)
{
    // The trailing slash lets m_folder + name form a path directly; an empty folder stays empty,
    // and paths are then bare names.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

KProfileCopies::~KProfileCopies() = default;

std::string KProfileCopies::Stage(std::string* error)
{
    // Later calls reuse this staging folder, so every copy made through this object commits
    // together.
    if (!m_staged)
        m_staged = std::make_unique<platform::StagedFiles>(m_folder, m_name);
    if (!m_staged->IsOpen() && error)
        *error = m_staged->Error();
    return m_staged->Folder();
}

bool KProfileCopies::Take(const std::vector<std::string>& made, std::string* error)
{
    std::vector<std::pair<std::string, std::string>> moves;
    for (const std::string& path : made) {
        const std::string name = GetNameExtOfPath(path);
        // Under the name of a file there in any case: that file is the one replaced.
        const std::string target = platform::ResolvePathCase(m_folder + name);
        // Every target of this copy is checked before any move is queued, so one target that
        // cannot be replaced leaves no partial set of moves behind.
        if (const std::string why = WhyNotReplaceable(target); !why.empty()) {
            RemoveFiles(made);
            if (error)
                *error = why;
            return false;
        }
        // The staged file is found by its bare name, while the target keeps the case already on
        // disk; a name already in m_moved is not queued again below, so copying one name twice
        // moves it once.
        moves.emplace_back(name, target);
    }
    // A name that is free now must still be free when the copies take their places: a
    // file that appears meanwhile (another program's) is not replaced unasked.
    for (const auto& [name, target] : moves)
        if (m_moved.insert(name).second)
            m_staged->Move(name, target, !platform::IsMissingPath(target));
    return true;
}

int KProfileCopies::CopyFiles(const std::string& name, const std::string& sourceFolder, bool skipIfPresent,
                              std::string* error)
{
    // Skipping looks only at the target folder for the .rad file, not at copies staged but not yet
    // committed.
    if (skipIfPresent && IsPlainFileName(name) && IsExistingFile(m_folder + name + ".rad")) {
        if (error)
            error->clear();
        return 1;
    }
    return CopyFiles(std::vector<std::string>{name}, sourceFolder, error);
}

int KProfileCopies::CopyFiles(const std::vector<std::string>& names, const std::string& sourceFolder,
                              std::string* error)
{
    if (error)
        error->clear();
    const std::string stage = Stage(error);
    if (stage.empty())
        return 2;
    std::vector<std::string> made;
    for (const std::string& name : names) {
        std::string why;
        // `made` gathers the files of every name so far, so a failure on a later channel also
        // removes the earlier channels' staged files.
        if (KRadarProfile::CopyFiles(name, sourceFolder, stage, false, &made, &why) != 0) {
            // No channel of a line goes without the others.
            RemoveFiles(made);
            if (error)
                *error = m_staged->InTargetFolder(why);
            return 2;
        }
    }
    return Take(made, error) ? 0 : 2;
}

bool KProfileCopies::SaveAs(KRadarProfile& profile, std::string* error)
{
    const std::string stage = Stage(error);
    if (stage.empty())
        return false;
    std::vector<std::string> made;
    if (!profile.SaveAs(stage, &made)) {
        if (error)
            *error = m_staged->InTargetFolder(profile.GetError().message);
        return false;
    }
    return Take(made, error);
}

bool KProfileCopies::Commit(std::string* error)
{
    m_failedTarget.clear();
    // No staging folder, or no move queued, counts as success without touching the folder.
    if (!m_staged || m_moved.empty() || m_staged->Commit())
        return true;
    m_failedTarget = m_staged->FailedTarget();
    if (error) {
        *error = m_staged->InTargetFolder(m_staged->Error());
        // The read-only reason on its own names no file, so the failed target is put in front of
        // it.
        if (*error == platform::kReadOnlyReason)
            *error = m_failedTarget + ": " + *error;
    }
    return false;
}

void KProfileCopies::Revert()
{
    // Before the first copy there is nothing to put back.
    if (m_staged)
        m_staged->Revert();
}

void KProfileCopies::Keep()
{
    if (m_staged)
        m_staged->Keep();
}
