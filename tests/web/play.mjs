// Plays the web build in Debian's chromium, driven by puppeteer-core (which downloads nothing):
// the page at 1280x720 goes consent -> menu -> play with the mouse, then walks with the keys and
// turns with the mouse. Checks the scene names the game logs, in order, and that the screenshots
// are not blank (written beside the build as browser-*.png, to be looked at).
//   node play.mjs [BUILD_DIR]   (default: build/web of this clone)
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.argv[2] ?? path.join(here, "../../build/web"));
const chromium = process.env.SH_CHROMIUM ?? "/usr/bin/chromium";
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };

function fail(message) {
  console.error(`browser test: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}

// The page and the build's files over loopback, as a web server would hand them out.
function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "");
    const file = path.join(buildDir, name || "index.html");
    if (!file.startsWith(buildDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// RGB(A) pixels of a PNG as puppeteer writes it (8 bits a channel, not interlaced).
function decodePng(png) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos), type = png.toString("latin1", pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) fail("a screenshot in an unread PNG form");
    } else if (type === "IDAT") {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predictor) & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// A blank frame (all one colour, or black) has almost no spread of brightness.
function checkNotBlank(file, what) {
  const { width, height, channels, pixels } = decodePng(fs.readFileSync(file));
  const seen = new Set();
  let sum = 0, sumSquares = 0, n = 0;
  for (let i = 0; i < width * height; i += 7) {
    const o = i * channels;
    const v = (pixels[o] + pixels[o + 1] + pixels[o + 2]) / 3;
    seen.add((pixels[o] >> 3) << 10 | (pixels[o + 1] >> 3) << 5 | pixels[o + 2] >> 3);
    sum += v;
    sumSquares += v * v;
    n++;
  }
  const mean = sum / n, spread = Math.sqrt(sumSquares / n - mean * mean);
  console.log(`browser test: ${what}: ${width}x${height}, mean ${mean.toFixed(1)}, ` +
              `spread ${spread.toFixed(1)}, ${seen.size} colours (${file})`);
  if (seen.size < 16 || spread < 4) fail(`the ${what} screenshot is blank`);
}

const server = await serve();
const port = server.address().port;
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // WebGL 2 on the CPU: ANGLE over SwiftShader, as on a machine without a GPU.
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--window-size=1280,720", "--autoplay-policy=no-user-gesture-required"],
  defaultViewport: { width: 1280, height: 720 },
});
const lines = [];
const started = Date.now();
try {
  const page = await browser.newPage();
  page.on("console", m => lines.push(m.text()));
  page.on("pageerror", e => lines.push(`page error: ${e.message}`));
  const waitForLine = async (pattern, what, seconds = 60) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (lines.some(l => pattern.test(l))) return;
      if (lines.some(l => l.startsWith("page error"))) break;
      await new Promise(r => setTimeout(r, 100));
    }
    fail(`no ${what} after ${seconds} s; the page said:\n  ${lines.join("\n  ")}`);
  };
  // The page plays the game itself: the advert stand-in, which covers the screen with a splash
  // once the consent is answered, has its own tests in the desktop's window.
  await page.goto(`http://127.0.0.1:${port}/index.html?window=1280x720&host=none`);
  await waitForLine(/scene Splash \(/, "splash");
  const splashAt = (Date.now() - started) / 1000;
  await waitForLine(/scene Main \(/, "menu");
  const menuAt = (Date.now() - started) / 1000;
  await new Promise(r => setTimeout(r, 1500));
  await page.screenshot({ path: path.join(buildDir, "browser-consent.png") });
  checkNotBlank(path.join(buildDir, "browser-consent.png"), "consent");
  // The consent's agree button, the first screen's play button, then the menu's play button,
  // where the canvas of 1280x720 lays them out.
  for (const [x, y, pause] of [[470, 550, 1000], [640, 420, 1000], [640, 250, 500]]) {
    await page.mouse.click(x, y);
    await new Promise(r => setTimeout(r, pause));
  }
  await waitForLine(/scene Gameplay \(/, "play scene", 90);
  await new Promise(r => setTimeout(r, 3000));
  await page.screenshot({ path: path.join(buildDir, "browser-play-start.png") });
  // The start popup's Start, the task list's Close; then walk forward a moment and turn with
  // the mouse.
  for (const [x, y] of [[640, 471], [640, 581]]) {
    await page.mouse.click(x, y);
    await new Promise(r => setTimeout(r, 800));
  }
  await page.keyboard.down("KeyW");
  await new Promise(r => setTimeout(r, 1200));
  await page.keyboard.up("KeyW");
  await page.mouse.move(640, 360);
  await page.mouse.move(760, 360, { steps: 10 });
  await new Promise(r => setTimeout(r, 1000));
  await page.screenshot({ path: path.join(buildDir, "browser-play.png") });
  checkNotBlank(path.join(buildDir, "browser-play.png"), "play");
  const scenes = lines.map(l => /scene (\w+) \(build index/.exec(l)?.[1]).filter(Boolean);
  console.log(`browser test: scenes ${scenes.join(" -> ")}; the splash after ` +
              `${splashAt.toFixed(1)} s, the menu after ${menuAt.toFixed(1)} s`);
  if (scenes.join(",") !== "Splash,Main,Gameplay") fail(`scenes went ${scenes.join(", ")}`);
  const errors = lines.filter(l => /\[engine error\]|page error/.test(l));
  if (errors.length) fail(`the page logged errors:\n  ${errors.join("\n  ")}`);
} finally {
  await browser.close();
  server.close();
}
