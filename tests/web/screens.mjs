// Pictures of the page as a player first sees it, for the README: the
// game's title in laptop and desktop windows (headless Chromium).
//   NODE_PATH=build-web/npm/node_modules node tests/web/screens.mjs build-web/web docs/screens
import * as L from './lib.mjs';

const [webDir, out] = process.argv.slice(2);
const env = await L.start(webDir);
try {
  for (const [width, height] of [[1366, 657], [1920, 969]]) {
    const page = await env.browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.goto(env.url);
    await page.waitForFunction(() => window.Module && Module.sumibaraPage && Module.sumibaraPage.stats.frames > 0,
      { timeout: 60000 });
    await L.settle({ page });
    await page.screenshot({ path: `${out}/web-page-${width}x${height}.png` });
    await page.screenshot({ path: `${out}/web-page-${width}x${height}-whole.png`, fullPage: true });
    await page.close();
  }
} finally {
  await env.close();
}
