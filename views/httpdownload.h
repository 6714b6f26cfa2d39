#pragma once

#include <cstddef>
#include <string>

// One blocking HTTP(S) GET on the user-interface thread: a local event loop runs until
// the reply ends, the time limit passes or the body grows past its limit. Needs a
// QCoreApplication. URLs are never written anywhere: they may carry a service key.

struct DownloadLimits {
    std::size_t maxBytes = 16u * 1024u * 1024u;
    int timeoutMs = 20000;
};

// The body of a successful (2xx) reply, at most limits.maxBytes long. False on a network
// error, another status, a timeout or an over-long body; then `body` is empty and
// `error` says why (without the URL).
bool DownloadToBytes(const std::string& url, std::string& body, std::string* error = nullptr,
                     const DownloadLimits& limits = {});

// The body of the reply to `url` replaces the file `path` (through a temporary file, so
// a failure leaves any old file as it was). Returns the number of bytes written, 0 on
// any failure.
int DownloadToFile(const std::string& url, const std::string& path, const DownloadLimits& limits = {});

// host := the text from two characters after the first '/' to the next '/'; path := the
// rest from that '/' on ("/" when there is none). False when the URL has no "//".
bool SplitUrl(const std::string& url, std::string& host, std::string& path);
