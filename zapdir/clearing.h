// The clearing: every plain file of a directory deleted, each as it is found.
#pragma once

// Deletes the plain files that pattern (a directory part and "*.*") finds.
// Returns whether every one went; where one did not, or the listing could not
// be read, its message has been printed.
bool clear_files(const char* pattern);
