// Makes the page carry its WebAssembly compressed: takes the one program emscripten put in the
// page as base64 (a data: address inside its script), leaves that address empty and puts the
// program, compressed with deflate, as base64 in the shell's place for it (<!-- program -->),
// in a script element of its own that is data, never run. program.js unpacks it. With esbuild
// given, emscripten's script is minified too (its names are local, what it exports is named in
// strings and properties, which stay): a third of the page's script; and marked as all called at
// the start.
//   node PackProgram.mjs linked.html poplab.html [esbuild]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';

const [input, output, esbuild] = process.argv.slice(2);
const page = fs.readFileSync(input, 'latin1');
const address = /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/g;
const found = [...page.matchAll(address)];
if (found.length !== 1) {
  console.error(`${input}: ${found.length} embedded programs, not one`);
  process.exit(1);
}
const place = '<!-- program -->';
if (page.split(place).length !== 2) {
  console.error(`${input}: no single place for the program (${place})`);
  process.exit(1);
}
const wasm = Buffer.from(found[0][1], 'base64');
const packed = zlib.deflateSync(wasm, { level: 9 }).toString('base64');
const element = `<script type="application/octet-stream" id="program">${packed}</script>`;
// (A function as the replacement: the page's own "$" stay as they are.)
let result = page.replace(found[0][0], () => '"data:application/octet-stream;base64,"');
if (esbuild) {
  const scripts = [...result.matchAll(/<script>([\s\S]*?)<\/script>/g)].filter((m) => m[1].includes('var createPoplab'));
  if (scripts.length !== 1) {
    console.error(`${input}: ${scripts.length} scripts of emscripten's, not one`);
    process.exit(1);
  }
  const glue = scripts[0][1];
  const minified = execFileSync(esbuild, ['--minify', '--charset=utf8', '--log-level=warning'],
    { input: Buffer.from(glue, 'latin1') }).toString('latin1');
  // Nearly every function of the runtime is called as the first program starts: compiled with
  // the script, not each at its first call (Chromium's hint; other browsers read a comment).
  result = result.replace(glue, () => '//# allFunctionsCalledOnLoad\n' + minified);
}
result = result.replace(place, () => element);
fs.writeFileSync(output, result, 'latin1');
