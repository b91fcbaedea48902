// The README's pictures of the page: poplab.html in headless Chromium, on a desktop screen with
// the launcher's menu, and on a tablet in portrait with its on-screen keys.
//   POPLAB_PAGE=build/web/poplab.html node tools/page-screenshot.mjs DESKTOP.png TABLET.png
import { launch, pageUrl } from '../tests/web/PageDriver.mjs';

const [desktopOut, tabletOut] = process.argv.slice(2);
const browser = await launch();
const desktop = await browser.newPage({ viewport: { width: 960, height: 750 } });
await desktop.goto(pageUrl());
await desktop.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
await desktop.waitForTimeout(500);
await desktop.screenshot({ path: desktopOut });

const tablet = await (await browser.newContext({
  viewport: { width: 600, height: 800 }, hasTouch: true, isMobile: true,
})).newPage();
await tablet.goto(pageUrl());
await tablet.waitForFunction(() => window.poplab && window.poplab.firstPresentAt);
await tablet.tap('#picture');  // the first touch brings the keys
await tablet.waitForTimeout(500);
await tablet.screenshot({ path: tabletOut });
await browser.close();
