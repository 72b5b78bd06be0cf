// The property sheet's page. It shows the state the browser front end
// publishes (the host's view model) and sends what the user does; the host
// decides everything else. The state is read by long polling: each answer
// carries a version, and asking for a newer one waits until there is one.
// What the user does while an answer is on its way waits in a queue and is
// sent, in order, once the sheet asks again.
"use strict";

const token = new URLSearchParams(location.search).get("token") || "";
const withToken = (path) => path + (path.includes("?") ? "&" : "?") + "token=" + encodeURIComponent(token);
const $ = (id) => document.getElementById(id);
const kFontFamilies = 'system-ui, "Noto Sans CJK JP", "Noto Sans CJK SC", "IPAGothic", "IPAPGothic", ' +
  '"Droid Sans Fallback", sans-serif';

// The host takes a page that sends nothing this long as gone.
const kIdleLimitMs = 30000;
// A round trip longer than this shows as busy.
const kBusyCueMs = 100;

let state = null;           // the newest state read
let sentVersion = 0;        // the version an action or answer in flight was sent on
const queue = [];           // actions waiting for the sheet to ask: {kind, item, value}
const expanded = new Map(); // item index -> whether its children show
const cursors = new Map();  // list item index -> the choice under its cursor
const filters = new Map();  // long list item index -> its filter text
const invalidFields = new Map(); // number item index -> its message
let activeItem = -1;        // the tree item that Tab reaches (roving tabindex)
let drawn = new Map();      // item index -> {sig, node, row, group} on screen
let focusedOnce = false;
let busyTimer = 0;

// --- talking to the server

async function poll() {
  let since = 0, lastAnswer = Date.now(), delay = 250;
  for (;;) {
    try {
      const r = await fetch(withToken("/api/state?since=" + since));
      if (!r.ok) throw new Error("status " + r.status);
      const s = await r.json();
      lastAnswer = Date.now();
      delay = 250;
      // A poll that ran out without a change redraws nothing (a number
      // being typed stays as it is).
      if (s.version === since) continue;
      since = s.version;
      apply(s);
      if (s.phase === "closed") return;
    } catch (e) {
      if (state && state.phase === "closed") return;
      // The server may be slow or restarting a connection: try again, less
      // and less often, until the host would have given up on us.
      if (Date.now() - lastAnswer > kIdleLimitMs) { gone(); return; }
      await new Promise((done) => setTimeout(done, delay));
      delay = Math.min(delay * 2, 4000);
    }
  }
}

async function post(path, body) {
  sentVersion = state.version;
  showBusy();
  try {
    const r = await fetch(withToken(path), {
      method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body),
    });
    if (r.ok) return;
    // 409: the sheet moved on meanwhile; the next state shows where it is.
    if (r.status !== 409) { queue.length = 0; $("notice").textContent = (await r.text()).trim(); }
  } catch (e) {
    queue.length = 0;
  }
  sentVersion = 0;
  showBusy();
  pump();
}

function act(kind, item = -1, value = 0) {
  if (!state || state.phase === "closed") return;
  queue.push({ kind, item, value });
  pump();
}

// Sends the next queued action when the sheet is asking for one.
function pump() {
  if (!state || state.phase !== "action" || sentVersion || !queue.length) return showBusy();
  const a = queue.shift();
  const body = { version: state.version, kind: a.kind };
  if (a.item >= 0) { body.item = a.item; body.value = a.value; }
  post("/api/action", body);
}

function answer(id) {
  if (!state || !state.dialog || sentVersion) return;
  post("/api/answer", { serial: state.dialog.serial, id });
}

function pressOk() {
  // A field that holds what the sheet can't take keeps OK from going.
  for (const index of invalidFields.keys()) {
    if (refocus("num-" + index)) return;
  }
  act("ok");
}

// Busy while an answer is awaited; shown as such only after a moment, so
// that a quick round trip doesn't flicker.
function showBusy() {
  const busy = !state || state.phase !== "action" || sentVersion !== 0 || queue.length > 0;
  const sheet = $("sheet");
  sheet.classList.toggle("busy", busy);
  if (!busy) {
    clearTimeout(busyTimer);
    busyTimer = 0;
    sheet.classList.remove("slow");
    sheet.removeAttribute("aria-busy");
  } else if (!busyTimer) {
    busyTimer = setTimeout(() => {
      busyTimer = 0;
      if (!$("sheet").classList.contains("busy") || (state && state.phase === "closed")) return;
      $("sheet").classList.add("slow");
      $("sheet").setAttribute("aria-busy", "true");
    }, kBusyCueMs);
  }
}

// The page is going away: the host cancels the sheet unless the page comes
// back (a reload) within a moment.
window.addEventListener("pagehide", () => {
  if (state && state.phase !== "closed") navigator.sendBeacon(withToken("/api/closed"), new Blob([]));
});

// --- the state on screen

function apply(s) {
  const focused = document.activeElement;
  const focusKey = focused && focused.dataset ? focused.dataset.key : undefined;
  state = s;
  if (sentVersion && s.version > sentVersion) sentVersion = 0;
  $("notice").textContent = s.notice || "";
  // A refusal or a dialog: what was queued behind it no longer follows.
  if (s.notice || s.dialog) queue.length = 0;
  if (s.view && s.view.items) renderSheet(s.view, s.icons || []);
  // Rows drawn anew: the focus goes back where it was.
  if (focusKey && !(document.activeElement && document.activeElement.isConnected && document.activeElement !== document.body))
    refocus(focusKey);
  if (!focusedOnce && s.phase === "action") { focusedOnce = true; focusFirstItem(); }
  if (s.phase === "closed") { closed(s); return; }
  if (s.dialog) {
    if (s.dialog.serial !== shownDialog) showDialog(s.dialog, focusKey);
  } else {
    hideDialog();
  }
  pump();
}

function refocus(key) {
  const e = document.querySelector(`[data-key="${CSS.escape(key)}"]`);
  if (!e || e.disabled) return false;
  e.focus({ preventScroll: true });
  return true;
}

function focusFirstItem() {
  const first = $("tree").querySelector('[role="treeitem"][tabindex="0"]') || $("tree").querySelector('[role="treeitem"]');
  if (first) first.focus();
}

function closed(s) {
  hideDialog();
  const view = s.view || {};
  let text;
  if (s.result !== "ok") text = "Cancelled: nothing was changed.";
  else if (!view.permission) text = "Closed read-only: nothing was applied.";
  else if (view.pageSet === "printer") text = "The printer's settings are saved.";
  else text = s.savedTo ? `The document settings are saved to ${s.savedTo}.` : "OK: the document settings are taken (no output file was named).";
  end(text);
}

function gone() {
  end("The sheet is no longer running: its command ended or lost the page.");
}

function end(text) {
  queue.length = 0;
  clearTimeout(busyTimer);
  hideDialog();
  const sheet = $("sheet");
  sheet.classList.add("closed");
  sheet.classList.remove("busy", "slow");
  sheet.removeAttribute("aria-busy");
  $("sheet-body").inert = true;
  $("ending").textContent = text + " You can close this page.";
}

// What a collapsed group holds that the user should know of: an item whose
// current choice is ruled out.
function ruledOutInside(items, children, index) {
  for (const k of children.get(index) || []) {
    if (!k.shown || k.hidden) continue;
    const c = k.choices && k.choices[k.sel];
    if ((c && c.ruledOut) || ruledOutInside(items, children, k.index)) return true;
  }
  return false;
}

function renderSheet(view, icons) {
  if (document.title !== view.caption) {
    document.title = view.caption;
    $("caption").textContent = view.caption;
  }
  $("mode").textContent = view.pageSet + " page set" + (view.permission ? "" : " (read-only: OK applies nothing)");
  $("about").hidden = !view.about;
  const items = view.items;
  const children = new Map();
  for (const item of items) {
    const p = item.parent === undefined ? -1 : item.parent;
    if (!children.has(p)) children.set(p, []);
    children.get(p).push(item);
  }
  for (const item of items) if (!expanded.has(item.index)) expanded.set(item.index, !item.collapsed);
  const visible = (list) => (list || []).filter((i) => i.shown && !i.hidden);
  const readOnly = !view.permission;
  const next = new Map();
  const iconKey = icons.join(",");
  const rebuilt = [];
  // Each row is drawn anew only when what it shows changed.
  const build = (item) => {
    const kids = visible(children.get(item.index));
    const open = expanded.get(item.index) && kids.length > 0;
    const mark = kids.length && !open && ruledOutInside(items, children, item.index);
    const disabled = readOnly || item.disabled;
    // What the row shows but its selection; a new selection alone is
    // marked in place.
    const { sel, icon, flags, ext, ...rest } = item;
    const extShape = ext ? [ext.name, ext.checkedName, ext.hidden] : null;
    const shape = JSON.stringify([rest, extShape]) + `|${readOnly}|${kids.length}|${open}|${mark}|${iconKey}`;
    const sig = `${shape}|${sel}|${icon}|${ext ? [ext.checked, ext.disabled] : ""}`;
    let d = drawn.get(item.index);
    if (d && d.sig !== sig && d.shape === shape && markSelection(d, item, icons)) {
      d.sig = sig;
    } else if (!d || d.sig !== sig) {
      const node = d ? d.node : el("div", { role: "treeitem", "data-key": "item-" + item.index, "data-index": item.index });
      const row = buildRow(item, kids.length, open, mark, disabled, icons);
      rebuilt.push(row);
      if (d) node.replaceChild(row, d.row);
      else node.append(row);
      node.setAttribute("aria-level", item.level);
      node.setAttribute("aria-labelledby", "label-" + item.index);
      setAttr(node, "aria-expanded", kids.length ? String(open) : null);
      setAttr(node, "aria-disabled", disabled ? "true" : null);
      setAttr(node, "aria-describedby", mark ? "mark-" + item.index : null);
      node.className = (item.kind === "heading" ? "heading " : "") + (disabled ? "disabled" : "");
      d = { sig, shape, node, row, item, group: d ? d.group : null };
    }
    if (open) {
      if (!d.group) { d.group = el("div", { role: "group" }); d.node.append(d.group); }
      setChildren(d.group, kids.map(build));
    } else if (d.group) {
      d.group.remove();
      d.group = null;
    }
    next.set(item.index, d);
    return d.node;
  };
  const top = visible(children.get(-1)).map(build);
  drawn = next;
  setChildren($("tree"), top);
  // A list drawn anew shows its selection.
  for (const row of rebuilt) {
    const list = row.querySelector('[role="listbox"]');
    const cursor = list && list.querySelector(".cursor");
    if (cursor) list.scrollTop = Math.max(0, cursor.offsetTop - list.offsetTop - list.clientHeight / 2);
  }
  if (!drawn.has(activeItem)) activeItem = top.length ? Number(top[0].dataset.index) : -1;
  for (const [index, d] of drawn) {
    const tab = index === activeItem ? 0 : -1;
    if (d.node.tabIndex !== tab) d.node.tabIndex = tab;
  }
}

// Moves the selection of a drawn list or radio group to `item.sel`; false
// when the row must be drawn anew instead.
function markSelection(d, item, icons) {
  if (item.kind !== "list" && item.kind !== "radios") return false;
  const control = d.row.querySelector(".control");
  const list = control && control.querySelector('[role="listbox"], [role="radiogroup"]');
  const chosen = list && list.querySelector(`[data-choice="${item.sel}"]`);
  if (!chosen) return false;
  const radios = item.kind === "radios";
  const attr = radios ? "aria-checked" : "aria-selected";
  for (const o of list.querySelectorAll(`[${attr}="true"]`)) o.setAttribute(attr, "false");
  chosen.setAttribute(attr, "true");
  // The handlers of the row read the item they were built with.
  Object.assign(d.item, { sel: item.sel, icon: item.icon, flags: item.flags, ext: item.ext });
  markExtCheck(control, item);
  const old = control.querySelector(".reason");
  if (old) old.remove();
  const reason = reasonLine(item, icons);
  if (reason) list.parentElement.insertBefore(reason, control.querySelector(".ext"));
  if (radios) {
    for (const r of list.querySelectorAll('[role="radio"]')) r.tabIndex = r === chosen && !readOnlyView() ? 0 : -1;
    setAttr(list, "aria-describedby", reason ? reason.id : null);
  } else {
    const filter = control.querySelector(".filter");
    const holder = filter || list;
    if (filter) filter.setAttribute("aria-describedby", ["count-" + item.index, reason && reason.id].filter(Boolean).join(" "));
    else setAttr(list, "aria-describedby", reason ? reason.id : null);
    // The host's selection moved: the cursor goes with it.
    setCursor(item, list, chosen, holder);
  }
  return true;
}

// The extra check box's state, and the text that follows the selection
// while it is checked.
function markExtCheck(control, item) {
  const check = control.querySelector(`[data-key="ext-${item.index}"]`);
  if (!check) return;
  check.checked = item.ext.checked;
  check.disabled = readOnlyView() || item.disabled || item.ext.disabled;
  const old = control.querySelector(".checked-name");
  if (old) old.remove();
  if (item.ext.checked && item.ext.checkedName) control.append(checkedName(item));
}

const readOnlyView = () => !state || !state.view || !state.view.permission;

function setAttr(node, name, value) {
  if (value === null) node.removeAttribute(name);
  else if (node.getAttribute(name) !== value) node.setAttribute(name, value);
}

// Puts `nodes` in `parent` in order, touching it only when they differ.
function setChildren(parent, nodes) {
  const now = parent.children;
  if (now.length === nodes.length && nodes.every((n, i) => now[i] === n)) return;
  parent.replaceChildren(...nodes);
}

function buildRow(item, kidCount, open, mark, disabled, icons) {
  const twisty = el("span", { class: "twisty", "aria-hidden": "true", text: kidCount ? (open ? "\u25be" : "\u25b8") : "" });
  twisty.addEventListener("click", () => toggle(item.index));
  const label = el("span", { class: "label", id: "label-" + item.index, lang: item.nameLang });
  const icon = iconImage(item.kind === "heading" ? item.icon : 0, icons, false);
  if (icon) label.append(icon, " ");
  label.append(item.name);
  const row = el("div", { class: "row" }, twisty, label);
  if (mark) {
    row.append(el("span", { class: "group-mark", id: "mark-" + item.index },
      iconImage(0, icons, true), el("span", { class: "visually-hidden", text: "A setting inside is ruled out" })));
  }
  if (item.kind !== "heading") row.append(control(item, disabled, icons));
  return row;
}

function toggle(index) {
  expanded.set(index, !expanded.get(index));
  activeItem = index;
  renderSheet(state.view, state.icons || []);
  refocus("item-" + index);
}

// Arrows move between the items of the tree; Right and Left open and close
// groups.
$("tree").addEventListener("keydown", (e) => {
  const node = e.target.closest('[role="treeitem"]');
  if (!node || e.target !== node || e.altKey || e.ctrlKey || e.metaKey) return;
  const all = [...$("tree").querySelectorAll('[role="treeitem"]')];
  const at = all.indexOf(node);
  const index = Number(node.dataset.index);
  const go = (n) => {
    if (!n) return;
    activeItem = Number(n.dataset.index);
    for (const t of all) t.tabIndex = t === n ? 0 : -1;
    n.focus();
  };
  switch (e.key) {
    case "ArrowDown": go(all[at + 1]); break;
    case "ArrowUp": go(all[at - 1]); break;
    case "Home": go(all[0]); break;
    case "End": go(all[all.length - 1]); break;
    case "ArrowRight":
      if (node.getAttribute("aria-expanded") === "false") toggle(index);
      else if (node.getAttribute("aria-expanded") === "true") go(all[at + 1]);
      break;
    case "ArrowLeft":
      if (node.getAttribute("aria-expanded") === "true") toggle(index);
      else go(node.parentElement.closest('[role="treeitem"]'));
      break;
    default: return;
  }
  e.preventDefault();
});

$("tree").addEventListener("focusin", (e) => {
  const node = e.target.closest('[role="treeitem"]');
  if (!node || e.target !== node) return;
  activeItem = Number(node.dataset.index);
  for (const t of $("tree").querySelectorAll('[role="treeitem"]')) t.tabIndex = t === node ? 0 : -1;
});

// Enter is the sheet's OK and Escape its Cancel, wherever the focus is but
// on a button (Enter presses that one) or a control that used the key.
document.addEventListener("keydown", (e) => {
  if (e.defaultPrevented || shownDialog || !state || state.phase === "closed") return;
  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
  if (e.key === "Enter" && !(e.target instanceof HTMLButtonElement)) { e.preventDefault(); pressOk(); }
  else if (e.key === "Escape") { e.preventDefault(); act("cancel"); }
});

$("ok").addEventListener("click", () => pressOk());
$("cancel").addEventListener("click", () => act("cancel"));
$("undo").addEventListener("click", () => act("undo"));
$("about").addEventListener("click", () => act("about"));
poll();
