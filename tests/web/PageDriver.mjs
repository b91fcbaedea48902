// The real poplab.html in a real headless Chromium, as a person uses it: keys typed, the
// framebuffer read back from the page's canvas, compared with the headless host's screens.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

export const TICK = 65536 / 1193180;
// A clock start in the middle of a tick at 10:00: the programs seed their random numbers from
// the tick they read after one second, which the headless host then reads too.
export const CLOCK = (Math.floor(36000 / TICK) + 0.5) * TICK;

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

export async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    // A closed network: nothing of the browser's own may try to go out.
    args: ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           ...extraArgs],
  });
}

export function pageUrl(hash = `clock=${CLOCK}`) {
  return pathToFileURL(pagePath()).href + (hash ? '#' + hash : '');
}

// The headless host's screens for the same keys: { name: {width, height, rgb} }, and the
// desktop's PNG of germpop's title.
export function expectedScreens(clock = CLOCK) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-expected-'));
  execFileSync(process.env.POPLAB_EXPECTED, [dir, String(clock)]);
  const screens = {};
  for (const file of fs.readdirSync(dir)) {
    if (file.endsWith('.ppm')) screens[file.slice(0, -4)] = readPpm(path.join(dir, file));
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

// The exact picture the page shows now, from its framebuffer canvas. The pixels cross over as
// one base64 string: an array of numbers that size takes the browser seconds to hand over,
// longer than the screens the tests wait for.
export async function framebuffer(page) {
  const { width, height, rgba } = await page.evaluate(() => {
    const canvas = document.getElementById('framebuffer');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(binary) };
  });
  const bytes = Buffer.from(rgba, 'base64');
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0, j = 0; i < bytes.length; i += 4, j += 3) {
    rgb[j] = bytes[i];
    rgb[j + 1] = bytes[i + 1];
    rgb[j + 2] = bytes[i + 2];
  }
  return { width, height, rgb };
}

export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return -1;
  let n = 0;
  for (let i = 0; i < a.rgb.length; i += 3)
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++n;
  return n;
}

// Waits until the page shows `expected`; returns the seconds it took, or throws with how far
// the last picture was from it.
export async function waitForScreen(page, expected, timeoutSeconds, what) {
  const start = performance.now();
  let last = null;
  while ((performance.now() - start) / 1000 < timeoutSeconds) {
    last = await framebuffer(page);
    if (differingPixels(last, expected) === 0) return (performance.now() - start) / 1000;
    await page.waitForTimeout(100);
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
