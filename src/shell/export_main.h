// --export-icons: the pictures of the token database written as PNG files, without the window.
#pragma once

// Exports the pictures of the database given by --tdb, or else of the token databases of the
// GeoWorks path in the settings (the shared one too when the settings use it). Returns the exit
// code: 0, or 1 with a message on standard error.
int run_export();
