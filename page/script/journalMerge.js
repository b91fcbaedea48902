// Reading journal files for a merge without holding the page: a long file goes to the journal
// module a slice of lines at a time, each slice under its file's own header row, with a pause
// for the browser between slices and the share done told as it goes. A file larger than the
// page takes is refused at once, before it is read.

export const LARGEST_MEGABYTES = 16;
const LARGEST_FILE = LARGEST_MEGABYTES << 20;
// Lines a slice: a slice takes the journal module a few milliseconds.
export const SLICE_LINES = 4000;
// A header row comes before any run, at most after a few lines of notes.
const HEADER_SEARCH = 50;

// Lets the browser draw and take input: a message, not a timer (no 4 ms clamp, no throttle).
export function pause(window) {
  return new Promise((resolve) => {
    const channel = new window.MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
    channel.port2.postMessage(0);
  });
}

// Reads `text` with `read(text)` ({experiment, rows}, the journal module's answer) in slices;
// `progress(fraction)` after each. `lines` of the text (split here when not given).
export function readInSlices(text, read, progress, yieldToBrowser) {
  const lines = text.split(/\r\n|\n|\r/);
  if (lines.length <= SLICE_LINES) return Promise.resolve(read(text));
  // The header: the first line that the module takes for one on its own.
  let header = -1;
  for (let i = 0; i < Math.min(HEADER_SEARCH, lines.length); ++i) {
    if (read(lines[i]).experiment) {
      header = i;
      break;
    }
  }
  if (header < 0) return Promise.resolve(read(lines.slice(0, SLICE_LINES).join('\n')));
  const headerLine = lines[header];
  const answer = { experiment: read(headerLine).experiment, rows: [], problems: [] };
  let at = header + 1;
  function step() {
    if (at >= lines.length) return Promise.resolve(answer);
    const slice = lines.slice(at, at + SLICE_LINES);
    const first = at;
    at += slice.length;
    const part = read(headerLine + '\n' + slice.join('\n'));
    for (const row of part.rows) answer.rows.push(row);
    // The slice's line 2 is the file's line `first` + 1.
    for (const p of part.problems || []) answer.problems.push({ line: p.line + first - 1, what: p.what });
    progress(at / lines.length);
    return yieldToBrowser().then(step);
  }
  return step();
}

// Reads `files` one after another: [{name, text}] for each, or {name, tooLarge, megabytes,
// largest} for one refused by its size. `say(fileName, fraction)` tells how far it is.
export function readFiles(window, files, read, say) {
  const out = [];
  let chain = Promise.resolve();
  Array.prototype.forEach.call(files, (file) => {
    if (file.size > LARGEST_FILE) {
      out.push({ name: file.name, tooLarge: true, megabytes: Math.ceil(file.size / (1 << 20)),
                 largest: LARGEST_MEGABYTES });
      return;
    }
    chain = chain.then(() => {
      return file.text().then((text) => readInSlices(text, read, (f) => { say(file.name, f); }, () => pause(window)))
        .then((answer) => {
          out.push({ name: file.name, experiment: answer.experiment, rows: answer.rows, problems: answer.problems || [] });
        });
    });
  });
  return chain.then(() => out);
}
