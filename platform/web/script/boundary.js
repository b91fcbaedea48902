// The script's side of every crossing between the page's C++ and its script, the same as
// platform/web/PageBoundary.h: the functions the program exports (each wrapped here, and called
// nowhere else), the imports it calls (library_poplab.js and library_journal.js hand each on to
// imports() below) and the constants of their answers.
//
// A text goes to the program in a block taken with malloc for the one call and freed after it;
// a text comes back as a PageText block (its byte count, 4 bytes little-endian, then its bytes),
// which is freed once read. `m` is the program's module.

// What keyDown returns: at most one of the host's own keys, plus whether the browser may act
// on the key too.
export const KEY_TOGGLE_FULLSCREEN = 1;
export const KEY_SAVE_SCREENSHOT = 2;
export const KEY_HOST_MASK = 3;
export const KEY_BROWSER_DEFAULT = 4;

// Made when first needed: a browser without them is told so before anything runs.
let encoder = null, decoder = null;
function utf8(text) {
  if (!encoder) encoder = new TextEncoder();
  return encoder.encode(text);
}
function fromUtf8(bytes) {
  if (!decoder) decoder = new TextDecoder();
  return decoder.decode(bytes);
}

// Calls `call` with each of `texts` in the program's memory, as a pointer and a byte count.
function withTexts(m, texts, call) {
  const args = [];
  try {
    for (const text of texts) {
      const bytes = utf8(text);
      const at = m._malloc(Math.max(1, bytes.length));
      if (!at) throw new Error('no memory for a text');
      args.push(at, bytes.length);
      m.HEAPU8.set(bytes, at);
    }
    return call(...args);
  } finally {
    for (let i = 0; i < args.length; i += 2) m._free(args[i]);
  }
}

function takeText(m, at) {
  if (!at) throw new Error('no memory for the answer');
  const h = m.HEAPU8;
  const size = (h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24) >>> 0;
  const bytes = h.slice(at + 4, at + 4 + size);
  m._free(at);
  return bytes;
}

// --- What the script calls.

// The visible canvas has a new size or was cleared: the program draws it anew now.
export function pictureResized(m) {
  m._poplab_picture_resized();
}

// A key went down: `k` as keyboard.js makes it. Returns the KEY_ bits.
export function keyDown(m, k) {
  return withTexts(m, [k.code.slice(0, 100), k.key.slice(0, 100)], (code, codeSize, key, keySize) =>
    m._poplab_key_down(code, codeSize, key, keySize, k.shift, k.ctrl, k.alt, k.meta, k.altGraph, k.rightAlt));
}

// For tests: the picture shown now, one pixel a pixel ({width, height, rgba}, a copy), or null
// while no program shows anything.
export function exactPicture(m) {
  const height = m._poplab_exact_picture();
  if (!height) return null;
  const at = m._poplab_exact_picture_rgba();
  return { width: 640, height: height, rgba: m.HEAPU8.slice(at, at + 640 * height * 4) };
}

// A screenshot of the picture shown now: its request's number, 0 before there is a picture.
export function screenshotBegin(m) {
  return m._poplab_screenshot_begin();
}

// The request's PNG scanlines, a copy for the browser to compress.
export function screenshotScanlines(m, id) {
  const at = m._poplab_screenshot_scanlines(id);
  return m.HEAPU8.slice(at, at + m._poplab_screenshot_size(id));
}

// The PNG file, from the compressed scanlines (null: stored as they are), a copy.
export function screenshotFile(m, id, zlib) {
  let length;
  if (zlib) {
    m.HEAPU8.set(zlib, m._poplab_screenshot_room(id, zlib.length));
    length = m._poplab_screenshot_finish(id, zlib.length);
  } else {
    length = m._poplab_screenshot_finish(id, -1);
  }
  const file = m._poplab_screenshot_file(id);
  return m.HEAPU8.slice(file, file + length);
}

// The file's name with number `n`, at the time of the request.
export function screenshotName(m, id, n) {
  return fromUtf8(takeText(m, m._poplab_screenshot_name(id, n)));
}

export function screenshotRelease(m, id) {
  m._poplab_screenshot_release(id);
}

// A file's text as the journal module reads it: the experiment's key ('' if it is no journal),
// its runs as CSV rows, and the lines not read ({line, what}: why).
export function journalRead(m, text) {
  const lines = fromUtf8(takeText(m, withTexts(m, [text], (at, size) => m._poplab_journal_read(at, size))))
    .split('\n');
  const rows = [], problems = [];
  lines.slice(1).forEach((l) => {
    if (l[0] === 'r') rows.push(l.slice(1));
    else if (l[0] === 'p') problems.push({ line: parseInt(l.slice(1), 10), what: l.slice(l.indexOf('\t') + 1) });
  });
  return { experiment: lines[0], rows: rows, problems: problems };
}

function journalAsk(m, fn, experiment, rows, extra) {
  const texts = [experiment, rows.join('\n') + '\n'];
  if (extra !== undefined) texts.push(extra);
  return takeText(m, withTexts(m, texts, (...args) => fn(...args)));
}

// For the runs of an experiment (CSV rows): the desktop's CSV file (bytes), the class's chart
// (SVG text: of one lesson, "2026-12-24", or of all with '', with `pupil`'s runs bold), the mean
// of each sample as the table shows it (texts), the rows with one pupil and computer's runs
// given another pupil's name.
export function journalCsv(m, experiment, rows) {
  return journalAsk(m, m._poplab_journal_csv, experiment, rows);
}
export function journalChart(m, experiment, rows, lesson, pupil) {
  return fromUtf8(journalAsk(m, m._poplab_journal_chart, experiment, rows, (lesson || '') + '\n' + (pupil || '')));
}
// The chart made in slices: begin (its number), add rows, end (the SVG text).
export function journalChartBegin(m, experiment, lesson, pupil) {
  return withTexts(m, [experiment, (lesson || '') + '\n' + (pupil || '')], (e, eSize, v, vSize) =>
    m._poplab_journal_chart_begin(e, eSize, v, vSize));
}
export function journalChartAdd(m, id, rows) {
  withTexts(m, [rows.join('\n') + '\n'], (r, rSize) => m._poplab_journal_chart_add(id, r, rSize));
}
export function journalChartEnd(m, id) {
  return fromUtf8(takeText(m, m._poplab_journal_chart_end(id)));
}
export function journalMeans(m, experiment, rows) {
  return fromUtf8(journalAsk(m, m._poplab_journal_means, experiment, rows)).split(';');
}
export function journalRename(m, experiment, rows, pupil, computer, name) {
  return fromUtf8(journalAsk(m, m._poplab_journal_rename, experiment, rows, pupil + '\n' + computer + '\n' + name))
    .split('\n').filter((row) => row);
}

// --- What the program calls: the module's poplabImports, made from the host's parts.
export function imports(host) {
  return {
    timeOfDay: () => host.timeOfDay(),                            // poplab_time_of_day
    sleep: (ms, resume) => host.sleep(ms, resume),                 // poplab_sleep
    pictureWidth: () => host.pictureWidth(),                      // poplab_picture_width
    pictureHeight: () => host.pictureHeight(),                    // poplab_picture_height
    presentPicture: (heap, rgba, width, height, firstRow, rowCount, left, columnCount) =>  // poplab_present_picture
      host.presentPicture(heap, rgba, width, height, firstRow, rowCount, left, columnCount),
    fillPicture: (rgb, width, height) => host.fillPicture(rgb, width, height),  // poplab_fill_picture
    setTitle: (title) => host.setTitle(title),                    // poplab_set_title
    screenText: (newScreen, title, lines) =>                       // poplab_screen_text
      host.screenText(newScreen, title, lines.split('\n').filter((line) => line)),
    replace: (program, handover) => host.replace(program, handover),  // poplab_replace
    end: (status) => host.end(status),                            // poplab_end
    journalKeep: (experiment, row) => host.journalKeep(experiment, row),  // poplab_journal_keep
    journalWho: () => host.journalWho(),                          // poplab_journal_who
  };
}
