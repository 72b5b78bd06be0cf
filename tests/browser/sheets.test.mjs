// The property sheets in a real browser: Debian's chromium, driven by
// playwright-core, on the pages `psui sheet document` serves. Run as
//   node sheets.test.mjs PSUI_BINARY OUTPUT_DIR
// Screenshots go to OUTPUT_DIR. The demo printer is created in a spool store
// of its own.
import { chromium } from "playwright-core";
import { spawn, execFileSync } from "node:child_process";
import { test, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "../..");
const psui = path.resolve(process.argv[2] || path.join(source, "build/default/cli/psui"));
const outDir = path.resolve(process.argv[3] || path.join(path.dirname(psui), "..", "browser-tests"));
const printer = "PSUI Demo Color Laser";

const work = fs.mkdtempSync(path.join(os.tmpdir(), "psui-browser-"));
const spool = path.join(work, "spool");
fs.mkdirSync(outDir, { recursive: true });
const run = (...args) => execFileSync(psui, ["--spool", spool, ...args], { encoding: "utf8" });
run("printer", "add", printer, "--ppd", path.join(source, "samples/psui-demo.ppd"));

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const file = path.join(dir || ".", name);
    try { fs.accessSync(file, fs.constants.X_OK); return file; } catch { /* next */ }
  }
  return null;
}

const browser = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(work, "profile-")), {
  executablePath: onPath("chromium"),
  headless: true,
  args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
  viewport: { width: 900, height: 800 },
});
const sheets = [];
after(async () => {
  for (const child of sheets) child.kill();
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Starts `psui sheet ...` and resolves once it prints its URL; `ended` is its
// exit status and output.
function startSheet(...args) {
  const env = typeof args[0] === "object" ? { ...process.env, ...args.shift() } : process.env;
  const child = spawn(psui, ["--spool", spool, "sheet", ...args, "--no-open"], { stdio: ["ignore", "pipe", "pipe"], env });
  sheets.push(child);
  let stdout = "", stderr = "";
  const ended = new Promise((done) => child.on("close", (code) => done({ code, stdout, stderr })));
  const url = new Promise((found, fail) => {
    child.stdout.on("data", (d) => {
      stdout += d;
      const m = stdout.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}/);
      if (m) found(m[0]);
    });
    child.stderr.on("data", (d) => (stderr += d));
    child.on("close", () => fail(new Error("psui ended before printing a URL: " + stderr)));
  });
  return { url, ended, child };
}

async function openSheet(...args) {
  const sheet = startSheet(...args);
  const page = await browser.newPage();
  await page.goto(await sheet.url);
  await ready(page);
  return { ...sheet, page };
}

// The page waits for no answer: the host is asking for the next action.
const ready = (page) => page.waitForSelector("#sheet:not(.busy)");
// Every image has arrived (before a screenshot).
// (The page's policy forbids evaluating strings, so polls run from here.)
async function until(page, predicate) {
  for (let i = 0; i < 200; ++i) {
    if (await page.evaluate(predicate)) return;
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error("timed out waiting for " + predicate);
}
const imagesLoaded = (page) => until(page, () => [...document.images].every((i) => i.complete));
const listbox = (page, name) => page.getByRole("listbox", { name, exact: true });
const selected = (page, name) => listbox(page, name).locator('[role="option"][aria-selected="true"] .choice-name');
const conflicts = (page) => page.getByRole("dialog", { name: "Conflicts" });
const focusedRole = (page) => page.evaluate(() => document.activeElement.getAttribute("role"));
const cursorText = (page, name) => listbox(page, name).locator(".cursor .choice-name").textContent();
const corpus = path.join(source, "../shared/corpus");
const corpusFile = (name) => [path.join(corpus, name), path.join("/work/shared/corpus", name)].find((f) => fs.existsSync(f));

// axe-core's checks on the page as it stands: no violation, or the list of
// them (rule, what it found, where). Run through the debugging protocol, so
// the page's own script policy stays in force.
const axeSource = fs.readFileSync(path.join(here, "node_modules/axe-core/axe.min.js"), "utf8");
const axeRuns = [];
async function expectNoAxeViolations(page, state) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    return r.violations.map((v) => `${v.id} (${v.impact}): ${v.help} at ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")}`);
  });
  axeRuns.push(state);
  assert.deepEqual(violations, [], "axe-core on " + state);
}

async function pick(page, item, choice) {
  await listbox(page, item).getByRole("option", { name: choice, exact: true }).click();
}

// The Conflicts dialog's four texts: the item and its choice, and the
// feature and option that rule it out.
async function expectConflict(page, choice = "Envelope Feeder", feature = "Envelope Feeder") {
  const dialog = conflicts(page);
  await dialog.waitFor();
  for (const [id, text] of [[102, "Paper Source"], [103, choice], [104, feature], [105, "Not Installed"]])
    assert.equal(await dialog.locator(`[data-id="${id}"]:not(button)`).textContent(), text);
  // To a screen reader, a table of item and selection.
  assert.deepEqual(await dialog.getByRole("columnheader").allTextContents(), ["Item", "Current selection"]);
  assert.deepEqual(await dialog.getByRole("cell").allTextContents(), ["Paper Source", choice, feature, "Not Installed"]);
  return dialog;
}

function devmodeJson(file) {
  return JSON.parse(run("devmode", "show", file, "--printer", printer, "--json"));
}

// The same actions for the scripted front end (an answer is queued before
// the action that brings its dialog up).
const script = ['select "Paper Size" A4',
  "answer Resolve", 'select "Paper Source" "Envelope Feeder"',
  "answer Cancel", 'select "Paper Source" "Envelope Feeder"',
  "answer Ignore", 'select "Paper Source" "Envelope Feeder"',
  'set "Copy Count" 3', "answer Ignore", "press ok"];

test("document sheet: paper size, a ruled-out tray through Resolve, Cancel and Ignore, copies typed and OK in one click", async () => {
  const out = path.join(work, "browser.dm");
  const { page, ended } = await openSheet("document", printer, "-o", out);
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "document-sheet.png") });
  await expectNoAxeViolations(page, "the document sheet");

  await pick(page, "Paper Size", "A4");
  await ready(page);
  assert.equal(await selected(page, "Paper Size").textContent(), "A4");

  const feeder = listbox(page, "Paper Source").getByRole("option", { name: "Envelope Feeder", exact: true });
  assert.equal(await feeder.getAttribute("title"), "Ruled out by Envelope Feeder: Not Installed");
  assert.equal(await feeder.locator("img.overlay").count(), 1);

  await feeder.click();
  const dialog = await expectConflict(page);
  // Under the dialog the list shows the choice the dialog is about.
  assert.equal(await selected(page, "Paper Source").textContent(), "Envelope Feeder");
  assert.equal(await page.locator("#sheet").getAttribute("inert"), "", "the sheet is inert under the dialog");
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "conflicts-dialog.png") });
  await expectNoAxeViolations(page, "the Conflicts dialog");
  await dialog.getByRole("button", { name: "Resolve" }).click();
  await ready(page);
  assert.equal(await selected(page, "Paper Source").textContent(), "Automatically Select");

  await feeder.click();
  await (await expectConflict(page)).getByRole("button", { name: "Cancel" }).click();
  await ready(page);
  assert.equal(await selected(page, "Paper Source").textContent(), "Automatically Select");
  assert.equal(await page.locator("#why-1").count(), 0, "no reason line without a conflict");

  await feeder.click();
  await (await expectConflict(page)).getByRole("button", { name: "Ignore" }).click();
  await ready(page);
  assert.equal(await selected(page, "Paper Source").textContent(), "Envelope Feeder");
  // The conflict stays in view, in words the list is described by.
  const sourceList = listbox(page, "Paper Source");
  const reason = page.locator("#" + (await sourceList.getAttribute("aria-describedby")));
  assert.equal(await reason.textContent(), "Ruled out by Envelope Feeder: Not Installed");
  assert.ok(await reason.isVisible());

  // A number typed and OK pressed: one click takes both; OK asks once more,
  // without Resolve.
  await page.getByRole("spinbutton", { name: "Copy Count" }).fill("3");
  await page.getByRole("button", { name: "OK", exact: true }).click();
  const onOk = await expectConflict(page);
  assert.equal(await onOk.getByRole("button", { name: "Resolve" }).count(), 0);
  await onOk.getByRole("button", { name: "Ignore" }).click();
  const result = await ended;
  assert.equal(result.code, 0, result.stderr);
  assert.match(result.stderr, /The sheet ended: OK/);
  await page.waitForSelector("#sheet.closed");
  assert.equal(await page.getByRole("status").filter({ hasText: "saved" }).textContent(),
    `The document settings are saved to ${out}. You can close this page.`);
  await page.close();

  const dm = devmodeJson(out).public;
  assert.equal(dm.dmCopies, 3);
  assert.equal(dm.dmFormName, "A4");
  // The scripted front end, given the same actions, writes the same record.
  const scriptFile = path.join(work, "same.txt");
  fs.writeFileSync(scriptFile, script.join("\n") + "\n");
  const reference = path.join(work, "script.dm");
  run("sheet", "document", printer, "--script", scriptFile, "-o", reference);
  assert.deepEqual(fs.readFileSync(out), fs.readFileSync(reference));
});

test("the conflict flow by keyboard alone: the list cursor moves without choosing, Space and Enter choose", async () => {
  const out = path.join(work, "keys.dm");
  const { page, ended } = await openSheet("document", printer, "-o", out);
  const key = (k) => page.keyboard.press(k);
  // The first item has the focus; Down moves to Paper Source, Tab into its list.
  await until(page, () => document.activeElement.dataset.key === "item-0");
  await key("ArrowDown");
  await key("Tab");
  assert.equal(await focusedRole(page), "listbox");
  // Arrowing over the ruled-out trays brings up nothing and chooses nothing;
  // End and Home reach the ends.
  for (const k of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"]) await key(k);
  assert.equal(await cursorText(page, "Paper Source"), "Envelope Feeder");
  await key("End");
  assert.equal(await cursorText(page, "Paper Source"), "Manual Feed");
  await key("Home");
  assert.equal(await cursorText(page, "Paper Source"), "Automatically Select");
  assert.equal(await conflicts(page).count(), 0);
  assert.equal(await selected(page, "Paper Source").textContent(), "Automatically Select");
  // Type-ahead finds Tray 3; Space (once the typing is over) chooses it and
  // the Conflicts dialog asks.
  await page.keyboard.type("tray 3");
  assert.equal(await cursorText(page, "Paper Source"), "Tray 3");
  await new Promise((done) => setTimeout(done, 800));
  await key(" ");
  await expectConflict(page, "Tray 3", "Lower Tray (Tray 3)");
  // Escape gives the cancel command: the choice is back, the focus is back in the list.
  await key("Escape");
  await ready(page);
  assert.equal(await selected(page, "Paper Source").textContent(), "Automatically Select");
  assert.equal(await focusedRole(page), "listbox");
  // Again with Enter, and Ignore by its mnemonic.
  await page.keyboard.type("tray 3");
  await key("Enter");
  await conflicts(page).waitFor();
  await key("i");
  await ready(page);
  assert.equal(await selected(page, "Paper Source").textContent(), "Tray 3");
  assert.equal(await focusedRole(page), "listbox");
  // Enter on the chosen choice is the sheet's OK; OK's Conflicts: Tab to Ignore, Enter.
  await key("Enter");
  await conflicts(page).waitFor();
  for (let i = 0; i < 4 && (await page.evaluate(() => document.activeElement.textContent)) !== "Ignore"; ++i) await key("Tab");
  await key("Enter");
  const result = await ended;
  assert.equal(result.code, 0, result.stderr);
  await page.close();
  assert.equal(devmodeJson(out).public.dmFormName, "Letter");

  // Escape with no dialog open cancels the sheet.
  const again = await openSheet("document", printer);
  await again.page.keyboard.press("Escape");
  const cancelled = await again.ended;
  assert.equal(cancelled.code, 2);
  assert.match(cancelled.stderr, /The sheet ended: Cancel/);
  await again.page.close();
});

test("a long list filters as one types, in natural order; a number out of range says so by the field", async () => {
  const { page, ended } = await openSheet("document", printer);
  const filter = page.getByRole("combobox", { name: "Paper Size" });
  await filter.click();
  await filter.fill("env");
  const shown = listbox(page, "Paper Size").locator('[role="option"]:not([hidden]) .choice-name');
  const names = await shown.allTextContents();
  assert.ok(names.length > 1 && names.every((n) => /env/i.test(n)), names.join(", "));
  const numbered = names.filter((n) => /^Envelope #\d+$/.test(n));
  assert.deepEqual(numbered, [...numbered].sort((a, b) => Number(a.slice(10)) - Number(b.slice(10))), "numbers by value");
  assert.equal(await page.locator("#count-0").textContent(), `${names.length} of ${await listbox(page, "Paper Size").locator('[role="option"]').count()} shown`);
  // Paper sizes carry their dimensions, which the filter also matches.
  const sizes = await listbox(page, "Paper Size").locator('[role="option"]:not([hidden]) .detail').allTextContents();
  assert.equal(sizes.length, names.length);
  for (const size of sizes) assert.match(size, /^\d+(\.\d+)? × \d+(\.\d+)? (mm|in)$/);
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "long-list-filtered.png") });
  // Down and Enter choose the second match; the filter stays.
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await ready(page);
  assert.equal(await selected(page, "Paper Size").textContent(), names[1]);
  assert.equal(await filter.inputValue(), "env");

  const copies = page.getByRole("spinbutton", { name: "Copy Count" });
  for (const typed of ["0", "2.5", "", "99999999999"]) {
    await copies.fill(typed);
    await copies.press("Tab");
    assert.equal(await copies.getAttribute("aria-invalid"), "true", typed);
    assert.equal(await copies.inputValue(), typed, "what was typed stays");
    const message = page.locator("#" + (await copies.getAttribute("aria-describedby")));
    assert.equal(await message.textContent(), "Copy Count: a whole number from 1 to 999");
  }
  // OK stays put while the field is wrong.
  await page.getByRole("button", { name: "OK", exact: true }).click();
  assert.equal(await page.evaluate(() => document.activeElement.dataset.key), "num-2", "the wrong field has the focus");
  await copies.fill("2");
  await copies.press("Tab");
  await ready(page);
  assert.notEqual(await copies.getAttribute("aria-invalid"), "true");
  assert.equal(await copies.inputValue(), "2");
  assert.equal(await page.locator(".field-error:not([hidden])").count(), 0);
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  assert.equal((await ended).code, 2);
  await page.close();
});

test("closing the page cancels the sheet within seconds; a reload carries on", async () => {
  const { page, ended } = await openSheet("document", printer);
  await pick(page, "Paper Size", "A5");
  await ready(page);
  await page.reload();
  await ready(page);
  await new Promise((done) => setTimeout(done, 2500));
  assert.equal(await selected(page, "Paper Size").textContent(), "A5", "the reloaded page shows the running sheet");
  const closedAt = Date.now();
  await page.close({ runBeforeUnload: true });
  const result = await ended;
  assert.equal(result.code, 2);
  assert.match(result.stderr, /The sheet ended: page closed/);
  assert.ok(Date.now() - closedAt < 6000, `ended ${Date.now() - closedAt} ms after the page closed`);
});

test("narrow windows: labels above controls; the Conflicts dialog fits with every button in reach", async () => {
  const { page, ended } = await openSheet("document", printer);
  await page.setViewportSize({ width: 400, height: 800 });
  const label = await page.locator("#label-1").boundingBox();
  const list = await listbox(page, "Paper Source").boundingBox();
  assert.ok(list.y >= label.y + label.height - 1, "the list sits under its label");
  assert.ok(list.width > 300, `the list is ${list.width} px wide`);
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "document-sheet-400px.png") });
  await page.setViewportSize({ width: 320, height: 640 });
  await pick(page, "Paper Source", "Envelope Feeder");
  const dialog = await conflicts(page);
  await dialog.waitFor();
  for (const button of await dialog.getByRole("button").all()) {
    const box = await button.boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= 320 && box.y + box.height <= 640, `${await button.textContent()} at ${JSON.stringify(box)}`);
  }
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "conflicts-dialog-320px.png") });
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await ready(page);
  await page.keyboard.press("Escape");
  assert.equal((await ended).code, 2);
  await page.close();
});

test("requests without the token, with a foreign Host or Origin are refused and change nothing", async () => {
  const { page, url, ended } = await openSheet("document", printer);
  const base = new URL(await url);
  const token = base.searchParams.get("token");
  const state = async () => JSON.parse(await (await fetch(`${base.origin}/api/state?since=0&token=${token}`)).text());
  const version = (await state()).version;
  const cancel = JSON.stringify({ kind: "cancel", version });
  const own = { Origin: base.origin, "Content-Type": "application/json" };
  const cases = [
    ["no token", `${base.origin}/api/action`, own],
    ["wrong token", `${base.origin}/api/action?token=${"0".repeat(32)}`, own],
    ["foreign Origin", `${base.origin}/api/action?token=${token}`, { ...own, Origin: "http://example.com" }],
    ["no Origin", `${base.origin}/api/action?token=${token}`, { "Content-Type": "application/json" }],
  ];
  for (const [name, target, headers] of cases) {
    const r = await fetch(target, { method: "POST", headers, body: cancel });
    assert.equal(r.status, 403, name);
  }
  // fetch can't forge Host; the page's own address under another name can.
  const rebound = execFileSync("curl", ["-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Host: psui.example:" + base.port,
    `${base.origin}/?token=${token}`], { encoding: "utf8" });
  assert.equal(rebound, "403");
  const after = await state();
  assert.equal(after.phase, "action");
  assert.equal(after.version, version);
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  assert.equal((await ended).code, 2);
  await page.close();
});

// Clients without the token that hold connections (silent ones, and ones
// sending a byte now and then) cost the page nothing: it loads and acts at
// once, and OK writes OUT and ends the command at once.
test("the page is served while slow clients hold connections; OK writes OUT at once", async () => {
  const out = path.join(work, "slow.dm");
  const sheet = startSheet("document", printer, "-o", out);
  const base = new URL(await sheet.url);
  const connect = () => new Promise((done) => {
    const s = net.connect(Number(base.port), "127.0.0.1", () => done(s));
    s.on("error", () => {});
  });
  const idle = await Promise.all(Array.from({ length: 200 }, connect));
  const slow = await Promise.all(Array.from({ length: 12 }, connect));
  const trickle = setInterval(() => { for (const s of slow) if (!s.destroyed) s.write("G"); }, 300);
  try {
    const page = await browser.newPage();
    const started = Date.now();
    await page.goto(await sheet.url);
    await ready(page);
    await pick(page, "Paper Size", "A5");
    await ready(page);
    const loaded = Date.now() - started;
    assert.ok(loaded < 3000, `the page took ${loaded} ms`);
    const pressed = Date.now();
    await page.getByRole("button", { name: "OK", exact: true }).click();
    const result = await sheet.ended;
    const ending = Date.now() - pressed;
    console.log(`page loaded and acted in ${loaded} ms; OK to exit ${ending} ms with ${idle.length} idle and ${slow.length} slow clients`);
    assert.equal(result.code, 0, result.stderr);
    assert.ok(ending < 1500, `OK took ${ending} ms to end the command`);
    assert.equal(devmodeJson(out).public.dmFormName, "A5");
    await page.close();
  } finally {
    clearInterval(trickle);
    for (const s of [...idle, ...slow]) s.destroy();
  }
});

// The page's "closed" beacon while the About box is open: its procedure
// takes only OK, so the Cancel it gets for the gone page leaves it open; the
// sheet then ends as cancelled instead of asking again.
test("a page that goes away under the About box ends the sheet as cancelled", async () => {
  const { page, url, ended } = await openSheet("document", printer);
  await page.getByRole("button", { name: "About..." }).click();
  await page.getByRole("dialog", { name: "About PostScript Driver" }).waitFor();
  const base = new URL(await url);
  await page.close();
  const r = await fetch(`${base.origin}/api/closed?token=${base.searchParams.get("token")}`,
    { method: "POST", headers: { Origin: base.origin, "Content-Type": "text/plain;charset=UTF-8" }, body: "{}" });
  assert.equal(r.status, 204);
  const closed = Date.now();
  const result = await ended;
  assert.equal(result.code, 2, result.stderr);
  assert.ok(Date.now() - closed < 5000);
});

// The browser is opened on a private file that sends it on to the sheet:
// the token is on no command line, and the file goes when the sheet ends.
test("the browser is opened on a private redirect file, not on the URL", async () => {
  const bin = fs.mkdtempSync(path.join(work, "bin-"));
  const seen = path.join(work, "xdg-open.txt");
  fs.writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$*" "$(stat -c %a "$1")" "$(stat -c %a "$(dirname "$1")")" > '${seen}'\n`);
  fs.chmodSync(path.join(bin, "xdg-open"), 0o755);
  const child = spawn(psui, ["--spool", spool, "sheet", "document", printer],
    { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, DISPLAY: ":99", PATH: `${bin}:${process.env.PATH}` } });
  sheets.push(child);
  const ended = new Promise((done) => child.on("close", (code) => done(code)));
  for (let i = 0; i < 200 && !(fs.existsSync(seen) && fs.readFileSync(seen, "utf8").split("\n").length > 3); ++i)
    await new Promise((done) => setTimeout(done, 25));
  const [file, fileMode, folderMode] = fs.readFileSync(seen, "utf8").split("\n");
  assert.doesNotMatch(file, /token/);
  assert.equal(fileMode, "600");
  assert.equal(folderMode, "700");
  const page = await browser.newPage();
  await page.goto("file://" + file);
  await page.waitForURL(/^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
  await ready(page);
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  assert.equal(await ended, 2);
  assert.equal(fs.existsSync(file), false, "the redirect file is removed");
  assert.equal(fs.existsSync(path.dirname(file)), false);
  await page.close();
});

test("a read-only sheet shows its controls disabled; Undo and its message box; About shows the module's box with its picture", async () => {
  const readOnly = await openSheet("document", printer, "--no-permission");
  assert.match(await readOnly.page.locator("#mode").textContent(), /read-only/);
  assert.equal(await listbox(readOnly.page, "Paper Size").getAttribute("aria-disabled"), "true");
  assert.equal(await readOnly.page.getByRole("spinbutton", { name: "Copy Count" }).isDisabled(), true);
  await expectNoAxeViolations(readOnly.page, "a read-only sheet");
  await readOnly.page.getByRole("button", { name: "OK", exact: true }).click();
  assert.equal((await readOnly.ended).code, 0);
  await readOnly.page.waitForSelector("#sheet.closed");
  assert.equal(await readOnly.page.locator("#ending").textContent(), "Closed read-only: nothing was applied. You can close this page.");
  await readOnly.page.close();

  const { page, ended } = await openSheet("document", printer);
  // Undo brings back the choices the sheet opened with.
  await pick(page, "Paper Size", "A5");
  await ready(page);
  await page.getByRole("button", { name: "Undo" }).click();
  // The module tells so in a message box; Escape answers with its only button.
  const box = page.getByRole("alertdialog", { name: "Restore driver Defaults" });
  await box.waitFor();
  assert.equal(await box.locator("#dialog-text").textContent(), "You have canceled the restore");
  await expectNoAxeViolations(page, "a message box");
  await page.keyboard.press("Escape");
  await ready(page);
  assert.equal(await selected(page, "Paper Size").textContent(), "Letter");
  await page.getByRole("button", { name: "About..." }).click();
  const about = page.getByRole("dialog", { name: "About PostScript Driver" });
  await about.waitFor();
  await until(page, () => { const i = document.querySelector(".ctl-picture"); return i && i.complete && i.naturalWidth > 0; });
  assert.match(await about.textContent(), /PostScript Level 2 Printer Driver/);
  await expectNoAxeViolations(page, "the About box");
  // Enter presses the default button (OK), and the sheet is back.
  await page.keyboard.press("Enter");
  await ready(page);
  assert.equal(await about.count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement.id), "about", "the focus is back on the button that opened it");
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  assert.equal((await ended).code, 2);
  await page.close();
});

// Opens every collapsed group of the tree.
async function expandAll(page) {
  for (;;) {
    const closed = page.locator('[role="treeitem"][aria-expanded="false"] > .row > .twisty');
    if ((await closed.count()) === 0) return;
    await closed.first().click();
  }
}

test("printer sheet: a fitted tray takes a form; OK stores the table", async () => {
  const { page, ended } = await openSheet("printer", printer);
  await expandAll(page);
  await expectNoAxeViolations(page, "the printer sheet, every group open");
  const tray = listbox(page, "Tray 3");
  assert.equal(await tray.getAttribute("aria-disabled"), "true", "no form for a tray that isn't fitted");
  await pick(page, "Lower Tray (Tray 3)", "Installed");
  await ready(page);
  assert.equal(await tray.getAttribute("aria-disabled"), null);
  // The forms the tray can't hold are hidden.
  assert.equal(await tray.getByRole("option", { name: "Folio", exact: true }).count(), 0);
  assert.equal(await listbox(page, "Tray 2").getByRole("option", { name: "Folio", exact: true }).count(), 1);
  await pick(page, "Tray 3", "A4");
  await ready(page);
  assert.equal(await selected(page, "Tray 3").textContent(), "A4");
  await page.evaluate(() => { document.querySelector("main").scrollTop = 0; });
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "printer-sheet.png") });
  await page.getByRole("button", { name: "OK", exact: true }).click();
  const result = await ended;
  assert.equal(result.code, 0, result.stderr);
  await page.close();
  const values = JSON.parse(run("printer", "show", printer, "--json")).printerData;
  const table = values.find((v) => v.name === "TrayFormTable");
  assert.ok(table, "the form-to-tray table is stored");
  const entry = table.decoded.entries.find((e) => e.tray === "Tray 3");
  assert.equal(entry && entry.form, "A4");
});

// A finisher whose paper type (a feature of the PPD's own) rules out a tray.
const finisherPpd = `*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*NickName: "Finisher Test Printer"
*ModelName: "Finisher Test Printer"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *InputSlot/Paper Source: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "u"
*InputSlot Lower/Lower Tray: "l"
*CloseUI: *InputSlot
*OpenGroup: Finishing/Finishing
*OpenUI *StapleLocation/Staple: PickOne
*DefaultStapleLocation: None
*StapleLocation None/Off: ""
*StapleLocation TopLeft/Top Left: "s1"
*CloseUI: *StapleLocation
*CloseGroup: Finishing
*OpenUI *PaperType/Paper Type: PickOne
*DefaultPaperType: Plain
*PaperType Plain/Plain Paper: "t0"
*PaperType Transparency/Transparency: "t2"
*CloseUI: *PaperType
*UIConstraints: *PaperType Transparency *InputSlot Lower
*UIConstraints: *InputSlot Lower *PaperType Transparency
`;

test("document sheet: a feature of the PPD's own against a tray, answered with Resolve", async () => {
  const ppd = path.join(work, "finisher.ppd");
  fs.writeFileSync(ppd, finisherPpd);
  run("printer", "add", "Finisher", "--ppd", ppd);
  const { page, ended } = await openSheet("document", "Finisher");
  await expandAll(page);
  await pick(page, "Paper Type", "Transparency");
  await ready(page);
  const lower = listbox(page, "Paper Source").getByRole("option", { name: "Lower Tray", exact: true });
  assert.equal(await lower.getAttribute("title"), "Ruled out by Paper Type: Transparency");
  await lower.click();
  const dialog = conflicts(page);
  await dialog.waitFor();
  for (const [id, text] of [[102, "Paper Source"], [103, "Lower Tray"], [104, "Paper Type"], [105, "Transparency"]])
    assert.equal(await dialog.locator(`[data-id="${id}"]:not(button)`).textContent(), text);
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "ppd-feature-conflict.png"), fullPage: true });
  await dialog.getByRole("button", { name: "Resolve" }).click();
  await ready(page);
  assert.equal(await selected(page, "Paper Source").textContent(), "Automatically Select");
  await page.getByRole("button", { name: "Cancel", exact: true }).click();
  assert.equal((await ended).code, 2);
  await page.close();
});

test("a Japanese PPD: its texts in a CJK face and marked Japanese, ruled-out choices marked without a slant", { skip: !corpusFile("eplp960s.ppd") && "corpus absent" }, async () => {
  const japanese = { PSUI_ACP: "932" };
  execFileSync(psui, ["--spool", spool, "printer", "add", "Japanese", "--ppd", corpusFile("eplp960s.ppd")], { env: { ...process.env, ...japanese } });
  const { page, ended } = await openSheet(japanese, "printer", "Japanese");
  await expandAll(page);
  await imagesLoaded(page);
  await page.screenshot({ path: path.join(outDir, "japanese-sheet.png") });
  assert.equal(await page.locator("#label-2").textContent(), "用紙トレイ");
  // The PPD's texts (a tray, a form it adds) are Japanese; the sheet's own
  // (an item of its own, "No Assignment", a form of the database) stay English.
  const langs = await page.evaluate(() => {
    const langOf = (e) => e && e.closest("[lang]").lang;
    const choice = (name) => [...document.querySelectorAll("#list-2 .choice-name")].find((n) => n.textContent === name);
    return {
      tray: langOf(document.getElementById("label-2")), memory: langOf(document.getElementById("label-0")),
      ppdForm: langOf(choice("ハガキ")), noAssignment: langOf(choice("No Assignment")), form: langOf(choice("Letter Small")),
    };
  });
  assert.deepEqual(langs, { tray: "ja", memory: "en", ppdForm: "ja", noAssignment: "en", form: "en" });
  const slanted = await page.evaluate(() => [...document.querySelectorAll(".ruled-out")].filter((e) => getComputedStyle(e).fontStyle !== "normal").length);
  assert.equal(slanted, 0);
  await expectNoAxeViolations(page, "a Japanese sheet");
  await page.keyboard.press("Escape");
  assert.equal((await ended).code, 2);
  await page.close();
});

after(() => { if (axeRuns.length) console.log("# axe-core: no violation in " + axeRuns.join("; ")); });
