#pragma once
// Registers a document type with the desktop shell so that its files open in the workbench.
#include <string>

// Associates Extension (with its leading point, ".xmlprj") with the program at ExePath, the
// XDG way: a shared-mime-info package for the type under $XDG_DATA_HOME/mime/packages and a
// desktop entry that opens it under $XDG_DATA_HOME/applications ($XDG_DATA_HOME defaults to
// ~/.local/share); the desktop's caches are refreshed when their tools are installed.
// FileTypeKey names the desktop entry, Description is the type's display name, ContentType
// its MIME type (derived from the extension when empty).
// Returns true when both files hold the association; false for an empty extension or path,
// for arguments that cannot be written safely, or when a file cannot be written (nothing is
// left half-written). Never throws and never asks the user anything.
bool RegisterFileAssociation(const std::string& Extension, const std::string& FileTypeKey,
                             const std::string& Description, const std::string& ExePath,
                             const std::string& ContentType) noexcept;
