// Click to updated page: how long the sheet page takes from a click on a
// list choice to the painted frame that shows it chosen, in Debian's
// chromium, for one or more psui binaries side by side (their pages are
// built in). Run from the source tree, after scripts/deps.sh:
//   node bench/click_to_update.mjs [--clicks N] NAME=PSUI [NAME=PSUI ...]
// for example old=/tmp/old/build/cli/psui new=build/default/cli/psui.
// Each sheet is opened by every binary in turn, clicked N times between two
// plain choices of one list (after three warm-up clicks), and the median and
// 90th percentile are printed in milliseconds. The corpus sheets are skipped
// when the corpus isn't there.
import { createRequire } from "node:module";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "..");
const require = createRequire(path.join(source, "tests/browser/package.json"));
const { chromium } = require("playwright-core");

const args = process.argv.slice(2);
let clicks = 21;
const binaries = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === "--clicks") clicks = Number(args[++i]);
  else {
    const [name, file] = args[i].includes("=") ? args[i].split("=") : [path.basename(args[i]), args[i]];
    binaries.push({ name, psui: path.resolve(file) });
  }
}
if (!binaries.length) {
  console.error("usage: node bench/click_to_update.mjs [--clicks N] NAME=PSUI [NAME=PSUI ...]");
  process.exit(2);
}

const corpus = ["/work/shared/corpus", path.join(source, "../shared/corpus")].find((d) => fs.existsSync(d));
const sheets = [
  { name: "demo document sheet", ppd: path.join(source, "samples/psui-demo.ppd"), kind: "document", item: "Paper Size" },
  { name: "9,244-constraint document sheet (cnprc650x1g)", ppd: corpus && path.join(corpus, "cnprc650x1g.ppd"), kind: "document", item: "Paper Size" },
  { name: "largest printer sheet, 19 trays (TOSHIBA_EST3510c_CUPS)", ppd: corpus && path.join(corpus, "TOSHIBA_EST3510c_CUPS.ppd"), kind: "printer", item: "Drawer 1" },
].filter((s) => s.ppd && fs.existsSync(s.ppd));

const work = fs.mkdtempSync(path.join(os.tmpdir(), "psui-click-bench-"));
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});

function startSheet(psui, spool, kind, printer) {
  const child = spawn(psui, ["--spool", spool, "sheet", kind, printer, "--no-open"], { stdio: ["ignore", "pipe", "ignore"] });
  const url = new Promise((found, fail) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}/);
      if (m) found(m[0]);
    });
    child.on("close", () => fail(new Error("psui ended before printing a URL")));
  });
  return { child, url };
}

// In the page: clicks choice `k` of the list labelled `labelId` and resolves
// with the milliseconds until the frame after the page shows it chosen and
// waits for nothing.
function clickAndWait([labelId, k]) {
  const list = document.querySelector(`[role="listbox"][aria-labelledby="${labelId}"]`);
  const index = labelId.slice("label-".length);
  const option = () => document.getElementById(`opt-${index}-${k}`);
  const done = () => {
    const o = option();
    return o && o.getAttribute("aria-selected") === "true" && !document.getElementById("sheet").classList.contains("busy");
  };
  return new Promise((resolve) => {
    const t0 = performance.now();
    const observer = new MutationObserver(() => {
      if (!done()) return;
      observer.disconnect();
      // The frame that shows it: after the next animation frame is drawn.
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true });
    (option() || list).click();
  });
}

// Two choices of the list that are neither ruled out nor disabled, the
// current one first.
function plainChoices(labelId) {
  const list = document.querySelector(`[role="listbox"][aria-labelledby="${labelId}"]`);
  const plain = [...list.querySelectorAll('[role="option"]')].filter((o) => !o.title && o.getAttribute("aria-disabled") !== "true");
  const ks = plain.map((o) => Number(o.id.split("-")[2]));
  const sel = list.querySelector('[aria-selected="true"]');
  const current = sel ? Number(sel.id.split("-")[2]) : ks[0];
  return [current, ks.find((k) => k !== current)];
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))];
};

const rows = [];
for (const sheet of sheets) {
  for (const bin of binaries) {
    const spool = path.join(work, bin.name + "-" + path.basename(sheet.ppd));
    execFileSync(bin.psui, ["--spool", spool, "printer", "add", "P", "--ppd", sheet.ppd], { stdio: "ignore" });
    const { child, url } = startSheet(bin.psui, spool, sheet.kind, "P");
    const page = await browser.newPage({ viewport: { width: 900, height: 800 } });
    await page.goto(await url);
    await page.waitForSelector("#sheet:not(.busy)");
    const labelId = await page.evaluate((name) => {
      const label = [...document.querySelectorAll(".label")].find((l) => l.textContent.trim() === name);
      return label && label.id;
    }, sheet.item);
    if (!labelId) throw new Error(`${bin.name}: no list "${sheet.item}" on the ${sheet.name}`);
    const [a, b] = await page.evaluate(plainChoices, labelId);
    const times = [];
    for (let i = 0; i < clicks + 3; ++i) {
      const ms = await page.evaluate(clickAndWait, [labelId, i % 2 === 0 ? b : a]);
      if (i >= 3) times.push(ms);
    }
    const bytes = await page.evaluate(async () => {
      const r = await fetch("/api/state?since=0&" + location.search.slice(1));
      return (await r.text()).length;
    });
    rows.push({ sheet: sheet.name, binary: bin.name, median: quantile(times, 0.5), p90: quantile(times, 0.9), bytes });
    await page.getByRole("button", { name: "Cancel", exact: true }).click();
    await new Promise((done) => child.on("close", done));
    await page.close();
  }
}
await browser.close();
fs.rmSync(work, { recursive: true, force: true });

console.log(`click to updated page, ${clicks} clicks each (ms)`);
console.log("sheet | page | median | p90 | state bytes");
for (const r of rows) console.log(`${r.sheet} | ${r.binary} | ${r.median.toFixed(1)} | ${r.p90.toFixed(1)} | ${r.bytes}`);
