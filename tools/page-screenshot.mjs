// The README's picture of the page: poplab.html in headless Chromium, the memo being typed.
//   POPLAB_PAGE=build/web/poplab.html node tools/page-screenshot.mjs OUT.png
import { launch, pageUrl } from '../tests/web/PageDriver.mjs';

const out = process.argv[2];
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 960, height: 750 } });
await page.goto(pageUrl());
await page.waitForTimeout(500);
await page.keyboard.press('2');
await page.waitForTimeout(1600);
await page.keyboard.press(' ');
await page.waitForTimeout(9000);
await page.screenshot({ path: out });
await browser.close();
