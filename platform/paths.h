// Names of files and folders as the system spells them: the running
// program's folder, joined paths, the file of a program beside another.
#pragma once
#include <string>

namespace platform {

// The folder that holds the running program's file, without a trailing
// separator; empty when the system cannot tell.
std::string programFolder();

// name inside folder, with one separator between them; an empty folder
// gives name as it is.
std::string joinPath(const std::string& folder, const std::string& name);

// The file of the program called baseName in folder, named as the system
// names programs (on Linux the base name itself).
std::string programPath(const std::string& folder, const std::string& baseName);

// name as a path that does not depend on the working folder: a relative
// name joined to the working folder of now; an absolute one as it is.
std::string absolutePath(const std::string& name);

// The game folder of a program started to open a file (a file dropped on
// it, or opened with it): on Windows the program's own folder, since the
// shell starts it in another one; elsewhere the working folder, which the
// launcher chose.
std::string folderForOpenedFile();

// Makes folder the working folder, against which relative names are read
// and written. False when it cannot be entered.
bool enterFolder(const std::string& folder);

}  // namespace platform
