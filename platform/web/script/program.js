// The programs' WebAssembly. The page carries it compressed (deflate, as base64 in the script
// element #program, put there by the build); it is unpacked and compiled once, at the first
// start, and every program start after that (a hand-over, the journal's own instance) only
// makes a new instance of the compiled module.
import { inflate } from './inflate.js';

let compiled = null;

function bytesOf(base64) {
  // The browser's own decoding where it has it: a loop over the characters is ten times slower.
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// The browser's own decompression where it has it; else the page's. The stream is read here,
// chunk by chunk, not through a Response: so it is all done before the browser paints its first
// frame, and the compiling goes on meanwhile.
function unpack(bytes) {
  if (typeof DecompressionStream !== 'function') return Promise.resolve().then(() => inflate(bytes));
  const reader = new ReadableStream({
    start(controller) {
      controller.enqueue(bytes);
      controller.close();
    },
  }).pipeThrough(new DecompressionStream('deflate')).getReader();
  const chunks = [];
  let size = 0;
  const next = () => reader.read().then(({ done, value }) => {
    if (!done) {
      chunks.push(value);
      size += value.length;
      return next();
    }
    const wasm = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      wasm.set(chunk, at);
      at += chunk.length;
    }
    return wasm;
  });
  return next();
}

// Unpacked and compiled as soon as the page's script is read, before the rest of the page is
// read and laid out: the compiling goes on on the browser's own threads meanwhile. A failure
// is reported where a program is started.
export function startCompiling(document) {
  if (typeof WebAssembly !== 'object' || !document.getElementById('program')) return;
  compiledProgram(document).catch(() => {});
}

export function compiledProgram(document) {
  if (!compiled) {
    try {
      compiled = unpack(bytesOf(document.getElementById('program').textContent)).then((wasm) => WebAssembly.compile(wasm));
    } catch (error) {
      compiled = Promise.reject(error);
    }
  }
  return compiled;
}

// Starts an instance of the programs' module with `options` (emscripten's module settings):
// the promise of the module once it runs; rejected where the WebAssembly cannot be made (a
// site's policy that forbids it, too little memory).
export function createProgram(document, options) {
  return new Promise((resolve, reject) => {
    options.instantiateWasm = (imports, receive) => {
      compiledProgram(document)
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => { receive(instance, module); }))
        .catch(reject);
      return {};
    };
    createPoplab(options).then(resolve, reject);
  });
}
