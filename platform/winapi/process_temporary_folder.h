// This process's folder for the temporary files of the libraries it uses (the
// image library's pixel cache of a big picture), below UserCacheDir()/tmp:
// nothing of the process's goes to the system's shared temporary folder, and
// what a run that was killed left behind is found again at the next start.
//
// Threading: any thread.
#pragma once

#include <string>

namespace winapi {

// The folder's path. The first call claims it (see TemporaryFolder::Claim),
// removing what ended runs left. Where no folder of its own could be made,
// the shared root. Once the folder is removed, the path where it was, in
// which nothing can be made.
std::string ProcessTemporaryFolder();

// Removes the files in the folder, if it was claimed.
void EmptyProcessTemporaryFolder();

// Removes the folder with everything in it, as the process ends; no new one
// is claimed afterwards.
void RemoveProcessTemporaryFolder();

}  // namespace winapi
