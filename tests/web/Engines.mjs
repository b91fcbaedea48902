// The three browser engines behind one small interface, each the Debian package driven by its own
// protocol: Chromium by Playwright, Firefox (firefox-esr) by Puppeteer over WebDriver BiDi,
// WebKit (WebKitGTK's MiniBrowser) by WebKitWebDriver over W3C WebDriver, under its own Xvfb.
// An engine missing is an error, never a skip.
//
//   const browser = await openEngine('webkit');
//   const tab = await browser.open({ width: 1024, height: 768 });
//   await tab.goto(url); await tab.press('Control+F5'); await tab.evaluate(() => document.title);
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { chromiumPath, launch } from './PageDriver.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function required(file, pkg) {
  if (!fs.existsSync(file)) throw new Error(`no ${file} (install the Debian package ${pkg})`);
  return file;
}

function which(program) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, program);
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

export const ENGINES = ['chromium', 'firefox', 'webkit'];

export async function openEngine(name) {
  if (name === 'chromium') return openChromium();
  if (name === 'firefox') return openFirefox();
  if (name === 'webkit') return openWebKit();
  throw new Error(`no engine "${name}" (one of ${ENGINES.join(', ')})`);
}

// --- Chromium, by Playwright.
async function openChromium() {
  chromiumPath();
  const browser = await launch();
  return {
    name: 'chromium',
    version: browser.version(),
    async open(viewport) {
      const context = await browser.newContext({ viewport });
      const page = await context.newPage();
      return {
        page,
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: (key) => page.keyboard.press(key === ' ' ? 'Space' : key),
        click: (selector) => page.click(selector),
        title: () => page.title(),
        screenshot: () => page.screenshot(),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// --- Firefox, by Puppeteer over WebDriver BiDi.
async function openFirefox() {
  const executablePath = process.env.POPLAB_FIREFOX || which('firefox-esr') || which('firefox');
  if (!executablePath) throw new Error('no firefox-esr on PATH (install the Debian package firefox-esr)');
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath,
    headless: true,
    // The window's own size, not an emulated viewport: older Firefox ESR lacks the emulation
    // commands Puppeteer's setViewport sends.
    defaultViewport: null,
    args: ['--width=1024', '--height=800'],
    // A closed network: nothing of the browser's own may try to go out.
    extraPrefsFirefox: {
      'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false, 'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false, 'network.captive-portal-service.enabled': false,
      'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
    },
  });
  return {
    name: 'firefox',
    version: await browser.version(),
    async open(viewport) {
      const page = await browser.newPage();
      try {
        await page.setViewport(viewport);
      } catch (e) {
        // Firefox ESR 140 has no emulation.setScreenOrientationOverride: the window stays 1024x800.
        if (!/emulation\./.test(String(e && e.message))) throw e;
      }
      const keys = { Control: 'Control', Alt: 'Alt', Shift: 'Shift' };
      return {
        page,
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async press(key) {
          const parts = key === '+' ? ['+'] : key.split('+');
          const main = parts.pop();
          for (const m of parts) await page.keyboard.down(keys[m]);
          await page.keyboard.press(main);
          for (const m of parts.reverse()) await page.keyboard.up(keys[m]);
        },
        click: (selector) => page.click(selector),
        title: () => page.title(),
        screenshot: async () => Buffer.from(await page.screenshot()),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

// --- WebKit: WebKitGTK's MiniBrowser (no headless mode) in an Xvfb of its own, over W3C WebDriver.
const WEBDRIVER_KEYS = { Enter: '\uE007', Control: '\uE009', Alt: '\uE00A', Shift: '\uE008', Escape: '\uE00C',
                         F5: '\uE035', F11: '\uE03B', Space: ' ' };

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let stderr = '';
  xvfb.stderr.on('data', (d) => { stderr += d; });
  const display = await new Promise((resolve, reject) => {
    xvfb.once('error', (e) => reject(new Error(`Xvfb did not start (install the Debian package xvfb): ${e.message}`)));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${stderr}`)));
    xvfb.stdio[3].once('data', (d) => resolve(':' + String(d).trim()));
  });
  return { display, stop: () => xvfb.kill() };
}

async function openWebKit() {
  const driverPath = process.env.POPLAB_WEBKITWEBDRIVER || which('WebKitWebDriver');
  if (!driverPath) throw new Error('no WebKitWebDriver on PATH (install the Debian package webkit2gtk-driver)');
  const miniBrowser = required(process.env.POPLAB_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                               'webkit2gtk-driver');
  const xvfb = await startXvfb();
  const port = await freePort();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'poplab-webkit-'));
  const driver = spawn(driverPath, [`--port=${port}`], {
    // Its own home: no downloads, settings or caches of anyone else's.
    env: { ...process.env, DISPLAY: xvfb.display, HOME: home, XDG_CONFIG_HOME: home, XDG_CACHE_HOME: home,
           XDG_DATA_HOME: home, XDG_DOWNLOAD_DIR: home, WAYLAND_DISPLAY: '' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog = (driverLog + d).slice(-4000); });
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    driver.kill();
    xvfb.stop();
    fs.rmSync(home, { recursive: true, force: true });
  };
  // Nothing left running when the test ends early.
  process.once('exit', stop);
  const base = `http://127.0.0.1:${port}`;
  async function wd(method, route, body) {
    const res = await fetch(base + route, {
      method, headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await res.json();
    if (!res.ok) throw new Error(`WebDriver ${method} ${route}: ${JSON.stringify(answer.value).slice(0, 500)}`);
    return answer.value;
  }
  try {
    for (let i = 0; ; ++i) {
      try {
        await wd('GET', '/status');
        break;
      } catch (e) {
        if (i > 100) throw new Error(`WebKitWebDriver did not answer: ${e.message} ${driverLog}`);
        await pause(100);
      }
    }
  } catch (e) {
    stop();
    throw e;
  }
  const sessions = [];
  return {
    name: 'webkit',
    version: '',
    async open(viewport) {
      const session = await wd('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
      });
      this.version = session.capabilities.browserVersion;
      const id = session.sessionId, s = `/session/${id}`;
      sessions.push(id);
      const run = (script, args) => wd('POST', `${s}/execute/sync`, { script, args });
      // The window made so large that the page's inner size is the viewport asked for.
      await wd('POST', `${s}/window/rect`, { x: 0, y: 0, width: viewport.width, height: viewport.height });
      const inner = await run('return [innerWidth, innerHeight]', []);
      await wd('POST', `${s}/window/rect`, {
        width: 2 * viewport.width - inner[0], height: 2 * viewport.height - inner[1],
      });
      return {
        goto: (url) => wd('POST', `${s}/url`, { url }),
        reload: () => wd('POST', `${s}/refresh`, {}),
        evaluate: (fn, arg) => run(`return (${fn}).apply(null, arguments)`, arg === undefined ? [] : [arg]),
        async press(key) {
          const parts = key === '+' ? ['+'] : key.split('+');
          const main = parts.pop();
          const value = (k) => WEBDRIVER_KEYS[k] || k;
          const down = [...parts, main].map((k) => ({ type: 'keyDown', value: value(k) }));
          const up = [main, ...parts.reverse()].map((k) => ({ type: 'keyUp', value: value(k) }));
          await wd('POST', `${s}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
        },
        async click(selector) {
          const el = await wd('POST', `${s}/element`, { using: 'css selector', value: selector });
          await wd('POST', `${s}/element/${Object.values(el)[0]}/click`, {});
        },
        title: () => wd('GET', `${s}/title`),
        screenshot: async () => Buffer.from(await wd('GET', `${s}/screenshot`), 'base64'),
        async close() {
          await wd('DELETE', s);
          sessions.splice(sessions.indexOf(id), 1);
        },
      };
    },
    async close() {
      for (const id of [...sessions]) await wd('DELETE', `/session/${id}`).catch(() => {});
      stop();
    },
  };
}
