// What the page tests share, whatever the browser: the page's address, the headless host's
// screens to compare with, reading pictures back from the page, PNG files.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

export const TICK = 65536 / 1193180;
// A clock start 2 ms into the first tick of 10:00: the programs seed their random numbers from the tick
// they read one second after their first reading, which the headless host then reads too. The
// page's first reading comes after the program's start, in real time: starting near the tick's
// beginning leaves it almost a whole tick (53 ms) for that on a loaded machine, not half of one.
export const CLOCK = Math.ceil(36000 / TICK) * TICK + 0.002;

function which(program) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, program);
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

export function chromiumPath() {
  const found = process.env.POPLAB_CHROMIUM || which('chromium') || which('chromium-browser');
  if (!found) throw new Error('no chromium on PATH (install the Debian package chromium)');
  return found;
}

export function pagePath() {
  const page = process.env.POPLAB_PAGE;
  if (!page || !fs.existsSync(page))
    throw new Error(`no page at ${page}: build it with cmake --preset web && cmake --build --preset web`);
  return page;
}

// `options`: more of Playwright's launch options (headless: false for a window, under Xvfb).
export async function launch(extraArgs = [], options = {}) {
  return chromium.launch({
    ...options,
    executablePath: chromiumPath(),
    // A closed network: nothing of the browser's own may try to go out.
    args: ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           ...extraArgs],
  });
}

export function pageUrl(hash = `clock=${CLOCK}`) {
  return pathToFileURL(pagePath()).href + (hash ? '#' + hash : '');
}

// The headless host's screens for the same keys: { name: {width, height, rgb} }, the desktop's
// PNG of germpop's title, and for each size "WxH" in `sizes` the launcher and germpop's title
// as the sharp bilinear scaler draws them at that size ("launcher@WxH"); and in `said` what the
// live region says on some of them: { name: { title, lines } }.
export function expectedScreens(clock = CLOCK, sizes = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-expected-'));
  execFileSync(process.env.POPLAB_EXPECTED, [dir, String(clock), ...sizes]);
  const screens = {};
  for (const file of fs.readdirSync(dir)) {
    if (file.endsWith('.ppm')) screens[file.slice(0, -4)] = readPpm(path.join(dir, file));
    if (file.endsWith('.txt')) {
      const [title, ...lines] = fs.readFileSync(path.join(dir, file), 'utf8').split('\n');
      (screens.said = screens.said || {})[file.slice(0, -4)] = { title, lines: lines.filter((l) => l) };
    }
  }
  screens.desktopPng = fs.readFileSync(path.join(dir, 'germpop-title.png'));
  fs.rmSync(dir, { recursive: true });
  return screens;
}

function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.subarray(0, 20).toString('latin1').split(/\s+/);
  const width = +header[1], height = +header[2];
  const start = data.length - width * height * 3;
  return { width, height, rgb: data.subarray(start) };
}

// RGBA pixels crossing over as one base64 string: an array of numbers that size takes a
// browser seconds to hand over, longer than the screens the tests wait for. Script bodies, to
// run in any browser's protocol: a canvas of the page, and the exact picture the page's
// program shows now, asked of the program (the page draws nothing for tests; before any
// program shows a picture, a picture of none).
const asBase64 = `let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode(...data.subarray(i, i + 0x8000));`;
export function canvasScript(id) {
  return `const canvas = document.getElementById(${JSON.stringify(id)});
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    ${asBase64}
    return { width: canvas.width, height: canvas.height, rgba: btoa(binary) };`;
}
export const exactPictureScript = `const picture = window.poplab && window.poplab.framebuffer();
    if (!picture) return { width: 0, height: 0, rgba: '' };
    const data = picture.rgba;
    ${asBase64}
    return { width: picture.width, height: picture.height, rgba: btoa(binary) };`;

export function rgbOf({ width, height, rgba }) {
  const bytes = Buffer.from(rgba, 'base64');
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < bytes.length; i += 4, j += 3) {
    rgb[j] = bytes[i];
    rgb[j + 1] = bytes[i + 1];
    rgb[j + 2] = bytes[i + 2];
  }
  return { width, height, rgb };
}

// The exact picture the page shows now. `page`: a Playwright page or any tab of Engines.mjs.
export async function framebuffer(page) {
  return rgbOf(await page.evaluate(new Function(exactPictureScript)));
}

// The visible canvas as the page drew it.
export async function visiblePicture(page) {
  return rgbOf(await page.evaluate(new Function(canvasScript('picture'))));
}

export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return -1;
  let n = 0;
  for (let i = 0; i < a.rgb.length; i += 3)
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++n;
  return n;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the page shows `expected`; returns the seconds it took, or throws with how far
// the last picture was from it.
export async function waitForScreen(page, expected, timeoutSeconds, what) {
  const start = performance.now();
  let last = null;
  while ((performance.now() - start) / 1000 < timeoutSeconds) {
    last = await framebuffer(page);
    if (differingPixels(last, expected) === 0) return (performance.now() - start) / 1000;
    await pause(100);
  }
  const d = last ? differingPixels(last, expected) : 'no picture';
  throw new Error(`${what}: not on the page after ${timeoutSeconds} s (${d} pixels differ, ` +
                  `${last && last.width}x${last && last.height})`);
}

// The chunks of a PNG file and its image data inflated.
export function readPngChunks(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(signature)) throw new Error('not a PNG file');
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString('latin1');
    chunks.push({ type, data: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  const idat = Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data));
  return { chunks, types: chunks.map((c) => c.type), image: zlib.inflateSync(idat) };
}

// An 8-bit RGB or RGBA PNG (a browser's screenshot) as RGB.
export function decodePng(bytes) {
  const { chunks, image } = readPngChunks(bytes);
  const ihdr = chunks.find((c) => c.type === 'IHDR').data;
  const width = ihdr.readUInt32BE(0), height = ihdr.readUInt32BE(4), depth = ihdr[8], type = ihdr[9];
  if (depth !== 8 || (type !== 2 && type !== 6) || ihdr[12] !== 0) throw new Error(`PNG of depth ${depth}, type ${type}`);
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = image[y * (stride + 1)];
    const line = image.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = raw.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? raw.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? out[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < raw.length; i += bpp, j += 3) raw.copy(rgb, j, i, i + 3);
  return { width, height, rgb };
}

// The part of an RGB picture at (x, y), width x height.
export function crop(image, x, y, width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; ++row)
    image.rgb.copy(rgb, row * width * 3, ((y + row) * image.width + x) * 3, ((y + row) * image.width + x + width) * 3);
  return { width, height, rgb };
}
