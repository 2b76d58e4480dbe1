#pragma once

// The outcome of a project upload to a controller, over the LAN or through the remote
// site. The numbers are those of the LAN transfer results, so that the upload pages show
// one text per value whichever way the project went.
enum class UploadResult : int {
    Success = 0,
    TimedOut = 1,
    ConnectionFailed = 2,
    RemoteError = 3,
    Cancelled = 5,
};
