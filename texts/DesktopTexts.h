// Every text the desktop programs show besides the programs' own screens: the window's title for
// a while after a screenshot or a finished run, the terminal's lines when no window opens, the
// journal folder's line, and the English lines on stderr beside them. Russian first; the
// terminal's lines also in English, for a terminal that is not set to Russian. Each text is made
// from causes the caller names (an errno, a failure, a file name): nothing here touches a file or
// a window.
#pragma once

#include <string>
#include <string_view>

namespace poplab::texts {

// Screenshots: the title "снимок сохранён: <file>" or "снимок не сохранён: <why>".
std::string screenshotSaved(std::string_view fileName);
std::string screenshotNotSaved(int error);
// Why it was not saved (an errno), in a few words for the user and, in English, for stderr.
std::string screenshotFailureForUser(int error);
std::string screenshotFailureForLog(int error);
// The line on stderr beside it, without the newline.
std::string screenshotNotSavedLog(std::string_view program, std::string_view folder, int error);

// Why a run went to a new journal beside the experiment's first one.
enum class JournalBeside { None, NotAPlainFile, OpenInAnotherProgram, TooLarge, NotAJournal, NotWritable };

// The title after a run: "опыт записан в журнал: <file>", with why it is not the first journal
// `firstFile` (and `reason`, the line that did not read, if any) and why the chart beside it
// was not redrawn (an errno, 0 if it was) when so; or "опыт не записан в журнал: <why>".
std::string journalKept(std::string_view fileName, JournalBeside beside, std::string_view firstFile,
                        int chartError, std::string_view reason = {});
std::string journalNotKept(int error);
// Why the journal (or its chart) could not be written, an errno in a few words.
std::string journalProblem(int error);

// The stderr line of the desktop entry's "Журнал опытов" when the file manager cannot be
// started, without the newline.
std::string journalFolderNotOpened(std::string_view folder, int error);
// The same when there is no xdg-open to start it with: what to install, and the folder's path
// to open by hand.
std::string journalFolderNoOpener(std::string_view folder);

enum class TerminalLanguage { English, Russian };

// Why the window did not open.
enum class WindowFailure {
  NoDisplay,        // no DISPLAY or WAYLAND_DISPLAY set
  CannotConnect,    // the X display named cannot be reached; detail: its name
  NoDisplayOpened,  // only an offscreen or dummy video driver came up
  Other,            // detail: the window system's own words
};

// One line, without the newline: "<program>: cannot open a window: <why>".
std::string windowFailureMessage(std::string_view program, WindowFailure failure, std::string_view detail,
                                 TerminalLanguage language);

// An error the window system reported, which the program goes on after, without the newline:
// "<program>: X error <name> on request <code> (<request>), going on". `request` may be empty.
std::string windowSystemError(std::string_view program, std::string_view error, int requestCode,
                              std::string_view request, TerminalLanguage language);

// Speech asked for where speech-dispatcher's client library cannot be loaded, without the
// newline: "<program>: speech is off: <file> cannot be loaded (package <package>): <why>".
std::string speechUnavailable(std::string_view program, std::string_view file, std::string_view package,
                              std::string_view why, TerminalLanguage language);

}  // namespace poplab::texts
