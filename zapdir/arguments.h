// Zapdir's command line: what the arguments ask for, and each rule that
// refuses a path before anything is touched. Each refusal is one of the
// messages of message.h, or nullptr where the rule lets the path go.
#pragma once

#include <stdint.h>

enum Request : unsigned char { path_given, usage_asked, version_asked };

// What the first argument asks for; no argument asks for the usage.
Request request(int argc, char** argv);

// The refusal of the first argument as typed, by its length, by whether it
// could name a file here at all, and by what follows it, in that order.
const char* argument_refusal(int argc, char** argv);

// The refusal of the path with its separators merged, by what its last
// component names.
const char* name_refusal(const char* path);
