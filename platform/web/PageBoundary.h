// Every crossing between the page's C++ and its script, in one place; the script's side is
// platform/web/script/boundary.js, which lists the same functions and constants.
//
// Texts cross as a pointer and a byte count, UTF-8, never through a buffer kept between calls:
// the script puts a text it passes in a block it takes with malloc and frees after the call; a
// text the C++ hands back is a PageText block, which the script frees once read.
#pragma once

#include <cstdint>
#include <string_view>

namespace poplab::platform::boundary {

// What poplab_key_down returns: at most one of the host's own keys, plus whether the browser
// may act on the key too.
inline constexpr int kKeyToggleFullscreen = 1;
inline constexpr int kKeySaveScreenshot = 2;
inline constexpr int kKeyHostMask = 3;
inline constexpr int kKeyBrowserDefault = 4;

// A text handed to the script: one block from malloc, its byte count (4 bytes, little-endian)
// and then its bytes.
char* pageText(std::string_view text);

}  // namespace poplab::platform::boundary

extern "C" {

// --- What the script does for the program (platform/web/library_poplab.js and
// page/library_journal.js forward each to boundary.js).

// Seconds since local midnight, or the time the page's address fixes for tests.
double poplab_time_of_day();
// Gives the page back to the browser for `ms` milliseconds (< 0: until a key), or less when a
// key comes.
void poplab_sleep(double ms);
// The visible picture: its size in device pixels, and a band of it drawn anew: rows
// [firstRow, firstRow + rowCount), `width` pixels each, from `rgba` on; columns
// [left, left + columnCount) of them (the rest of those rows, in `rgba`, may not show the picture).
int poplab_picture_width();
int poplab_picture_height();
void poplab_present_picture(const std::uint8_t* rgba, int width, int height, int firstRow, int rowCount,
                            int left, int columnCount);
// The visible picture, `width` x `height`, all of colour `rgb` (0x00RRGGBB).
void poplab_fill_picture(int rgb, int width, int height);
void poplab_set_title(const char* title, int titleSize);
// Text the screen has just shown (host/ScreenText.h): whether it is a new screen's, the screen's
// title (may be empty) and its lines, one a line.
void poplab_screen_text(int newScreen, const char* title, int titleSize, const char* lines, int linesSize);
// Once this program has returned, the page starts `program` afresh in its place, with the
// hand-over record.
void poplab_replace(const char* program, int programSize, const char* handover, int handoverSize);
// The program has returned: the work is over, and the page says so.
void poplab_end(int status);
// A finished run, as the journal's CSV row, for the page's journal of the experiment whose key
// is given ("daphnia").
void poplab_journal_keep(const char* experiment, int experimentSize, const char* row, int rowSize);
// Who makes the runs in this page: "pupil\ncomputer", a block from malloc for the caller to free.
char* poplab_journal_who();

// --- What the script calls (EMSCRIPTEN_KEEPALIVE where each is defined).

// platform/web/WebHost.cpp: the visible canvas has a new size or was cleared.
void poplab_picture_resized();
// platform/web/WebHost.cpp: a key went down in the page, as KeyboardEvent.code and .key tell
// it. Returns the kKey bits above.
int poplab_key_down(const char* code, int codeSize, const char* key, int keySize, int shift, int ctrl,
                    int alt, int meta, int altGraph, int rightAlt);

// platform/web/PageExactPicture.cpp, for tests: the picture shown now, one RGBA pixel a pixel of
// the framebuffer (640 wide), made at the call. Its height, 0 while no program shows anything;
// then where its pixels are, until the next call.
int poplab_exact_picture();
const std::uint8_t* poplab_exact_picture_rgba();

// platform/web/PageScreenshot.cpp: a screenshot of the picture shown now. A request's number,
// 0 before the program shows anything.
int poplab_screenshot_begin();
// The request's PNG scanlines, for the browser to compress: where they are, and how many bytes.
const char* poplab_screenshot_scanlines(int id);
int poplab_screenshot_size(int id);
// Room for `size` compressed bytes.
char* poplab_screenshot_room(int id, int size);
// The file, from the `size` compressed bytes in the room (or, with -1, stored uncompressed):
// its length; poplab_screenshot_file tells where it is.
int poplab_screenshot_finish(int id, int size);
const char* poplab_screenshot_file(int id);
// The file's name with number `n` (see platform/ScreenshotName.h): a PageText.
char* poplab_screenshot_name(int id, int n);
void poplab_screenshot_release(int id);

// page/PageJournal.cpp: the journal module for the page's journal; each answer a PageText.
// A file's text read: its experiment's key on the first line (empty if it is no journal),
// then "r" and a run's CSV row, a line each, then "p", a line's number, a tab and why it was
// not read, a line each.
char* poplab_journal_read(const char* text, int textSize);
// For the runs given (CSV rows, one a line) of the experiment whose key is given: the desktop's
// CSV file, the class's chart (SVG), and the mean of each sample as the page's table shows it
// ("12,5;7,0;..."). The chart's view: "2026-12-24" (one lesson; empty: every run), a line
// end, and the pupil whose runs are bold (empty: nobody's).
char* poplab_journal_csv(const char* experiment, int experimentSize, const char* rows, int rowsSize);
char* poplab_journal_chart(const char* experiment, int experimentSize, const char* rows, int rowsSize,
                           const char* view, int viewSize);
char* poplab_journal_means(const char* experiment, int experimentSize, const char* rows, int rowsSize);
// The same chart made a slice of rows at a time: begun with its view (its number back), the
// rows added in any number of slices, then ended (a PageText of the SVG).
int poplab_journal_chart_begin(const char* experiment, int experimentSize, const char* view, int viewSize);
void poplab_journal_chart_add(int id, const char* rows, int rowsSize);
char* poplab_journal_chart_end(int id);
// The runs given, with the pupil renamed in those of one pupil and computer; `who` is
// "pupil\ncomputer\nnew name". The rows in their order, one a line.
char* poplab_journal_rename(const char* experiment, int experimentSize, const char* rows, int rowsSize,
                            const char* who, int whoSize);

// The runtime's malloc and free, for the script's texts and PageText blocks.
}
