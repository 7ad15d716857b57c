#pragma once
// A printer for Wine that writes every document into a Unix file as PostScript, so the
// teacher program's printing can be run and looked at where no printer exists. It uses
// Wine's own PostScript driver with the generic PPD that Wine's spooler carries, on the
// port "LPT2:", which Wine's spooler sends to a file named in the registry.
#include <string>

// The printer's name, for tests and scripts.
extern const char kFilePrinterName[];

// Installs the driver (once), the printer on "LPT2:" writing to unixFile (a Unix path),
// and makes it the default printer. False with a reason when a step fails; steps done
// stay (RemoveFilePrinter takes them away).
bool InstallFilePrinter(const std::string& unixFile, std::string* error);
// Removes the printer, its driver and the port's file setting; true when nothing of them
// is left.
bool RemoveFilePrinter();
