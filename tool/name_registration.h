// The player's name in config.ini (section CONFIG, key NAME) as the tool
// reads and writes it.
#pragma once
#include <string>

// The working directory followed by "/config.ini".
std::string configFilePath();

// The name for the dialog's name box: NAME as it stands, or, when it is
// empty or missing, the login name; at most 49 bytes, never ending inside a
// character.
std::string nameForDialog();

// The same for the register-only form, where the placeholder "!NO_NAME!"
// counts as no name: registering it would leave the game refusing to start.
std::string nameForRegistration();

// What the game checks before it starts: NAME is present and not the
// placeholder "!NO_NAME!".
bool nameRegistered();

// Writes NAME through the atomic replace of config.ini. False when it was
// not saved (config.ini is not a regular file, cannot be read, or the
// folder cannot take the new file), with the reason in *why: the system's
// own words where it gave any. A file that was there is then untouched.
bool registerName(const std::string& name, std::string* why = nullptr);
