#pragma once

#include "platformapi.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Freeing the blocks of a file of gigabytes keeps the system busy for most of a second
// when it is done at once, and the one user-interface thread waits for it. The removals
// below take a large file's name at once and then free its blocks from its end, a piece
// of this size at a time.
inline constexpr std::uint64_t kRemovePieceBytes = std::uint64_t{32} << 20;

// While it lives, `pause` runs between the pieces of every removal below (the innermost
// scope's; scopes nest): a progress dialog processes its events there, so that its window
// keeps painting while what a cancelled job made goes again.
class PLATFORM_API RemovalPauseScope {
public:
    explicit RemovalPauseScope(std::function<void()> pause);
    RemovalPauseScope(const RemovalPauseScope&) = delete;
    RemovalPauseScope& operator=(const RemovalPauseScope&) = delete;
    ~RemovalPauseScope();

private:
    friend void PauseBetweenRemovalPieces();

    std::function<void()> m_pause;
    RemovalPauseScope* m_outer;
};

// Runs the innermost RemovalPauseScope's pause, if any.
PLATFORM_API void PauseBetweenRemovalPieces();

// Removes the name `path` (a link: the link only; a file of another owner's folder as
// the system allows). A regular file larger than a piece that has no other name is
// taken from its folder at once and then freed piece by piece, with pauses between
// the pieces. False, with errno, when the name could not be removed (ENOENT: there was
// nothing).
PLATFORM_API bool RemoveFileInPieces(const std::string& path);

// Closes `fd`, a file whose name has already gone: a regular file that no name keeps
// any more is freed piece by piece from its end first, with pauses between the pieces.
PLATFORM_API void CloseRemovedFile(int fd);

}  // namespace platform
