#include "stagedfiles.h"

#include "atomicfile.h"
#include "tempfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Moves `from` to `to` unless a file is at `to` by then: 0, or the errno (EEXIST when
// one is). The rename that refuses is atomic; where the file system has none, a second
// name does the same, and where it has neither, the plain rename is all there is.
int RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        static_cast<void>(::unlink(from.c_str()));
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

StagedFiles::StagedFiles(const std::string& folder, const std::string& name)
    : m_targetFolder(folder.empty() || folder.back() == '/' ? folder : folder + "/")
{
    // What killed writers left here goes before this program adds a folder of its own.
    RemoveStaleTemporaryFilesOnce(folder);
    std::string path;
    if (!CreateTemporaryFolder(folder, name, path)) {
        m_error = "cannot create a folder in " + (folder.empty() ? std::string(".") : folder) + ": " +
                  std::strerror(errno);
        return;
    }
    m_folder = path + "/";
}

StagedFiles::~StagedFiles()
{
    if (m_committed)
        Revert();
    if (IsOpen())
        static_cast<void>(RemoveTemporaryFolder(m_folder.substr(0, m_folder.size() - 1)));
}

std::string StagedFiles::InTargetFolder(std::string text) const
{
    if (m_folder.empty())
        return text;
    for (std::size_t at = text.find(m_folder); at != std::string::npos;
         at = text.find(m_folder, at + m_targetFolder.size()))
        text.replace(at, m_folder.size(), m_targetFolder);
    return text;
}

void StagedFiles::Move(const std::string& name, const std::string& target, bool replace)
{
    m_steps.push_back({name, target, replace, {}, {}, false});
}

void StagedFiles::Remove(const std::string& target)
{
    m_steps.push_back({{}, target, true, {}, {}, false});
}

void StagedFiles::RequireFree(const std::string& target)
{
    m_steps.push_back({{}, target, false, {}, {}, false});
}

bool StagedFiles::Fail(const Step& step, const std::string& what, int error)
{
    m_failedTarget = step.target;
    m_error = what + ": " + std::strerror(error);
    return false;
}

std::string StagedFiles::FreeName()
{
    for (;;) {
        const std::string path = m_folder + "kept-" + std::to_string(++m_nextKept);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return path;
    }
}

bool StagedFiles::Commit()
{
    m_error.clear();
    m_failedTarget.clear();
    if (!IsOpen()) {
        m_error = "there is no folder to take the files from";
        return false;
    }
    // Every target is looked at before the first moves: what cannot be replaced stops
    // the whole set.
    for (Step& step : m_steps) {
        if (step.name.empty())
            step.path = step.target;
        else if (!FollowLinks(step.target, step.path))
            return Fail(step, "cannot replace " + step.target, errno);
        struct stat st {};
        if (!step.replace && (::lstat(step.target.c_str(), &st) == 0 || ::lstat(step.path.c_str(), &st) == 0))
            return Fail(step, "cannot write " + step.path, EEXIST);
        if (::lstat(step.path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            return Fail(step, "cannot replace " + step.path, EISDIR);
        if (IsReadOnlyFile(step.path)) {
            m_failedTarget = step.target;
            m_error = kReadOnlyReason;
            return false;
        }
    }
    for (Step& step : m_steps) {
        if (!step.replace && step.name.empty())
            continue;  // free, as it was just found
        struct stat st {};
        bool placeFree = false;
        if (::lstat(step.path.c_str(), &st) == 0) {
            step.kept = FreeName();
            // A second name keeps the old file while the new one takes its place in one
            // rename; where links cannot be made, the old file is moved aside first.
            const bool linked = !step.name.empty() && ::link(step.path.c_str(), step.kept.c_str()) == 0;
            if (!linked && ::rename(step.path.c_str(), step.kept.c_str()) != 0) {
                const int error = errno;
                step.kept.clear();
                Revert();
                return Fail(step, "cannot replace " + step.path, error);
            }
        } else if (errno != ENOENT) {
            const int error = errno;
            Revert();
            return Fail(step, "cannot replace " + step.path, error);
        } else {
            placeFree = true;
        }
        if (step.name.empty()) {
            step.done = true;
            continue;
        }
        // The file kept aside goes back whatever happens next. Where nothing was, nothing
        // that appears in the meantime is replaced (nor taken back as if it were ours).
        step.done = !placeFree;
        const std::string from = m_folder + step.name;
        const int error = placeFree ? RenameNoReplace(from, step.path)
                                    : (::rename(from.c_str(), step.path.c_str()) == 0 ? 0 : errno);
        if (error != 0) {
            Revert();
            return Fail(step, "cannot write " + step.path, error);
        }
        step.done = true;
    }
    m_committed = true;
    return true;
}

void StagedFiles::Revert()
{
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        Step& step = *it;
        if (!step.done)
            continue;
        // The new file goes back where it was written, so that the set can be committed
        // again; the folder takes it away in the end.
        const std::string staged = m_folder + step.name;
        if (!step.kept.empty()) {
            if (!step.name.empty())
                static_cast<void>(::link(step.path.c_str(), staged.c_str()));
            static_cast<void>(::rename(step.kept.c_str(), step.path.c_str()));
        } else if (!step.name.empty()) {
            if (::rename(step.path.c_str(), staged.c_str()) != 0)
                static_cast<void>(::unlink(step.path.c_str()));
        }
        step.kept.clear();
        step.done = false;
    }
    m_committed = false;
}

void StagedFiles::Keep()
{
    for (Step& step : m_steps) {
        if (!step.kept.empty())
            static_cast<void>(::unlink(step.kept.c_str()));
        step.kept.clear();
        step.done = false;
    }
    m_committed = false;
}

}  // namespace platform
