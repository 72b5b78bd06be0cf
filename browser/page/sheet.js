// The property sheet's page. It shows the state the browser front end
// publishes (the host's view model) and sends what the user does; the host
// decides everything else. The state is read by long polling: each answer
// carries a version, and asking for a newer one waits until there is one.
"use strict";

const token = new URLSearchParams(location.search).get("token") || "";
const withToken = (path) => path + (path.includes("?") ? "&" : "?") + "token=" + encodeURIComponent(token);

const $ = (id) => document.getElementById(id);
let state = null;        // the newest state read
let pending = false;     // an action or answer is on its way
let activeItem = -1;     // the tree item that Tab reaches (roving tabindex)
let shownDialog = 0;     // serial of the dialog on screen
let focusBeforeDialog = null;
const expanded = new Map();  // item index -> whether its children show

function el(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else e.setAttribute(k, v === true ? "" : String(v));
  }
  for (const c of children) if (c) e.append(c);
  return e;
}

const has = (flags, name) => Array.isArray(flags) && flags.includes(name);

// --- talking to the server

async function poll() {
  let since = 0, failures = 0;
  for (;;) {
    try {
      const r = await fetch(withToken("/api/state?since=" + since));
      if (!r.ok) throw new Error("status " + r.status);
      const s = await r.json();
      failures = 0;
      // A poll that ran out without a change redraws nothing (a number
      // being typed stays as it is).
      if (s.version === since) continue;
      since = s.version;
      apply(s);
      if (s.phase === "closed") return;
    } catch (e) {
      if (state && state.phase === "closed") return;
      if (++failures >= 3) { gone(); return; }
      await new Promise((done) => setTimeout(done, 500));
    }
  }
}

async function post(path, body) {
  pending = true;
  $("sheet").classList.add("busy");
  try {
    const r = await fetch(withToken(path), {
      method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body),
    });
    // 409: the sheet moved on meanwhile; the next state shows where it is.
    if (!r.ok && r.status !== 409) { pending = false; $("notice").textContent = (await r.text()).trim(); }
  } catch (e) {
    pending = false;
  }
}

function act(kind, item = -1, value = 0) {
  if (!state || state.phase !== "action" || pending) return;
  const body = { version: state.version, kind };
  if (item >= 0) { body.item = item; body.value = value; }
  post("/api/action", body);
}

function answer(id) {
  if (!state || !state.dialog || pending) return;
  post("/api/answer", { serial: state.dialog.serial, id });
}

function gone() {
  $("sheet").classList.add("closed");
  $("mode").textContent = "The sheet is no longer running. You can close this page.";
}

// --- the state on screen

function apply(s) {
  const focused = document.activeElement;
  const focusKey = focused && focused.dataset ? focused.dataset.key : undefined;
  state = s;
  pending = false;
  $("sheet").classList.toggle("busy", s.phase !== "action");
  $("notice").textContent = s.notice || "";
  if (s.view && s.view.items) renderSheet(s.view, s.icons || []);
  // The tree was drawn anew: the focus goes back where it was.
  if (focusKey) refocus(focusKey);
  if (s.phase === "closed") {
    $("sheet").classList.add("closed");
    $("mode").textContent = "The sheet has closed (" + (s.result === "ok" ? "OK" : "Cancel") + "). You can close this page.";
    hideDialog();
    return;
  }
  if (s.dialog) {
    if (s.dialog.serial !== shownDialog) showDialog(s.dialog, focusKey);
  } else {
    hideDialog();
  }
}

function refocus(key) {
  const e = document.querySelector(`[data-key="${CSS.escape(key)}"]`);
  if (e) e.focus({ preventScroll: true });
}

function iconImage(id, icons, overlay) {
  if (!id || !icons.includes(id)) return overlay ? warningOnly() : null;
  const box = el("span", { class: "choice-icon" }, el("img", { class: "icon", src: withToken("/icon/" + id), alt: "" }));
  // The reason is the choice's description (and tooltip), not part of its name.
  if (overlay) box.append(el("img", { class: "overlay", src: withToken("/warning.svg"), alt: "" }));
  return box;
}

function warningOnly() {
  return el("span", { class: "choice-icon" }, el("img", { class: "icon", src: withToken("/warning.svg"), alt: "" }));
}

function renderSheet(view, icons) {
  document.title = view.caption;
  $("caption").textContent = view.caption;
  $("mode").textContent = view.pageSet + " page set" + (view.permission ? "" : " (read-only: OK applies nothing)");
  $("about").hidden = !view.about;
  const items = view.items;
  const children = new Map();
  for (const item of items) {
    const p = item.parent === undefined ? -1 : item.parent;
    if (!children.has(p)) children.set(p, []);
    children.get(p).push(item);
  }
  for (const item of items)
    if (!expanded.has(item.index)) expanded.set(item.index, !has(item.flags, "OPTIF_COLLAPSE"));
  const visible = items.filter((i) => i.shown && !has(i.flags, "OPTIF_HIDE"));
  if (!visible.some((i) => i.index === activeItem)) activeItem = visible.length ? visible[0].index : -1;
  const readOnly = !view.permission;
  const build = (item) => {
    const kids = (children.get(item.index) || []).filter((k) => k.shown && !has(k.flags, "OPTIF_HIDE"));
    const disabled = readOnly || has(item.flags, "OPTIF_DISABLED");
    const open = expanded.get(item.index);
    const node = el("div", {
      role: "treeitem", "aria-level": item.level, "aria-expanded": kids.length ? String(open) : undefined,
      "aria-disabled": disabled ? "true" : undefined, "aria-labelledby": "label-" + item.index,
      tabindex: item.index === activeItem ? 0 : -1, "data-key": "item-" + item.index, "data-index": item.index,
      class: (item.type === undefined ? "heading " : "") + (disabled ? "disabled" : ""),
    });
    const twisty = el("span", { class: "twisty", "aria-hidden": "true", text: kids.length ? (open ? "\u25be" : "\u25b8") : "" });
    twisty.addEventListener("click", () => toggle(item.index));
    const label = el("span", { class: "label", id: "label-" + item.index });
    const icon = iconImage(item.type === undefined ? item.icon : 0, icons, false);
    if (icon) label.append(icon, " ");
    label.append(item.name);
    const row = el("div", { class: "row" }, twisty, label);
    if (item.type !== undefined) row.append(control(item, disabled, icons));
    node.append(row);
    if (kids.length && open) node.append(el("div", { role: "group" }, ...kids.map(build)));
    node.addEventListener("focus", (e) => { if (e.target === node) activeItem = item.index; });
    return node;
  };
  const top = (children.get(-1) || []).filter((i) => i.shown && !has(i.flags, "OPTIF_HIDE"));
  $("tree").replaceChildren(...top.map(build));
  for (const box of document.querySelectorAll('[role="listbox"]')) {
    const sel = box.querySelector('[aria-selected="true"]');
    if (sel) box.scrollTop = Math.max(0, sel.offsetTop - box.offsetTop - box.clientHeight / 2);
  }
}

function toggle(index) {
  expanded.set(index, !expanded.get(index));
  activeItem = index;
  renderSheet(state.view, state.icons || []);
  refocus("item-" + index);
}

function choiceOrder(item) {
  const order = item.order && item.order.length ? item.order : item.choices.map((_, k) => k);
  return order.filter((k) => !has(item.choices[k].flags, "OPTPF_HIDE"));
}

function choiceLabel(item, k, icons) {
  const c = item.choices[k];
  const ruled = has(c.flags, "OPTPF_OVERLAY_WARNING_ICON");
  const why = ruled ? (c.ruledOutBy ? "Ruled out by " + c.ruledOutBy : "Ruled out by another setting") : "";
  const parts = [];
  const icon = iconImage(c.icon, icons, ruled);
  if (icon) parts.push(icon);
  parts.push(el("span", { class: ruled ? "ruled-out" : "", text: c.name }));
  return { parts, why };
}

function control(item, disabled, icons) {
  const box = el("div", { class: "control" });
  if (item.type === "TVOT_UDARROW") {
    const [low, high] = item.range || [0, 0];
    const input = el("input", {
      type: "number", min: low, max: high, value: item.sel, disabled, "aria-labelledby": "label-" + item.index,
      "data-key": "num-" + item.index,
    });
    const commit = () => {
      const v = Number(input.value);
      if (input.value !== "" && Number.isInteger(v) && v !== item.sel) act("set", item.index, v);
    };
    input.addEventListener("change", commit);
    input.addEventListener("keydown", (e) => { if (e.key === "Enter") { e.preventDefault(); commit(); } });
    box.append(input);
    if (item.suffix) box.append(el("span", { class: "suffix", text: item.suffix }));
  } else if (item.type === "TVOT_2STATES" || item.type === "TVOT_3STATES") {
    box.append(radioGroup(item, disabled, icons));
  } else {
    box.append(listBox(item, disabled, icons));
  }
  if (item.ext && !has(item.ext.flags, "OPTIF_EXT_HIDE")) {
    const extDisabled = disabled || has(item.ext.flags, "OPTIF_EXT_DISABLED");
    const check = el("input", { type: "checkbox", disabled: extDisabled, "data-key": "ext-" + item.index });
    check.checked = item.ext.checked;
    check.addEventListener("change", () => act("check", item.index, check.checked ? 1 : 0));
    box.append(el("label", { class: "ext" }, check, " ", item.ext.name));
    // While checked, the box's second text follows the selection.
    if (item.ext.checked && item.ext.checkedName) {
      const current = item.choices && item.choices[item.sel] ? item.choices[item.sel].name : String(item.sel);
      box.append(el("span", { class: "checked-name", text: current + item.ext.checkedName }));
    }
  }
  return box;
}

// Moves from choice `k` by `step` (or to an end) among those that can be picked.
function nextChoice(item, order, k, step) {
  const pickable = order.filter((c) => !has(item.choices[c].flags, "OPTPF_DISABLED"));
  if (!pickable.length) return -1;
  if (step === -Infinity) return pickable[0];
  if (step === Infinity) return pickable[pickable.length - 1];
  const at = order.indexOf(k);
  for (let i = at + step; i >= 0 && i < order.length; i += step)
    if (pickable.includes(order[i])) return order[i];
  return -1;
}

const kSteps = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1, Home: -Infinity, End: Infinity };

function listBox(item, disabled, icons) {
  const order = choiceOrder(item);
  const list = el("div", {
    role: "listbox", tabindex: disabled ? -1 : 0, "aria-labelledby": "label-" + item.index,
    "aria-disabled": disabled ? "true" : undefined, "data-key": "list-" + item.index,
    "aria-activedescendant": item.sel >= 0 ? `opt-${item.index}-${item.sel}` : undefined,
  });
  for (const k of order) {
    const c = item.choices[k];
    const { parts, why } = choiceLabel(item, k, icons);
    const off = disabled || has(c.flags, "OPTPF_DISABLED");
    const option = el("div", {
      role: "option", id: `opt-${item.index}-${k}`, "aria-selected": String(k === item.sel),
      "aria-disabled": off ? "true" : undefined, title: why || undefined, "aria-description": why || undefined,
    }, ...parts);
    option.addEventListener("click", () => { if (!off && k !== item.sel) act("select", item.index, k); list.focus(); });
    list.append(option);
  }
  list.addEventListener("keydown", (e) => {
    const step = kSteps[e.key];
    if (step === undefined || e.key === "ArrowLeft" || e.key === "ArrowRight" || disabled) return;
    e.preventDefault();
    const k = nextChoice(item, order, item.sel, step);
    if (k >= 0 && k !== item.sel) act("select", item.index, k);
  });
  return list;
}

function radioGroup(item, disabled, icons) {
  const order = choiceOrder(item);
  const group = el("div", { role: "radiogroup", "aria-labelledby": "label-" + item.index });
  for (const k of order) {
    const c = item.choices[k];
    const { parts, why } = choiceLabel(item, k, icons);
    const off = disabled || has(c.flags, "OPTPF_DISABLED");
    const radio = el("span", {
      role: "radio", "aria-checked": String(k === item.sel), "aria-disabled": off ? "true" : undefined,
      tabindex: k === item.sel && !disabled ? 0 : -1, title: why || undefined, "data-key": `radio-${item.index}-${k}`,
    }, ...parts);
    radio.addEventListener("click", () => { if (!off && k !== item.sel) act("select", item.index, k); });
    radio.addEventListener("keydown", (e) => {
      if (disabled) return;
      if (e.key === " " || e.key === "Enter") {
        e.preventDefault();
        if (!off && k !== item.sel) act("select", item.index, k);
        return;
      }
      const step = kSteps[e.key];
      if (step === undefined) return;
      e.preventDefault();
      const next = nextChoice(item, order, k, step);
      if (next >= 0 && next !== item.sel) {
        act("select", item.index, next);
        // The selection moves with the focus once the host has it.
        document.activeElement.dataset.key = `radio-${item.index}-${next}`;
      }
    });
    group.append(radio);
  }
  return group;
}

// Arrows move between the items of the tree; Right and Left open and close
// groups; Enter goes into the item's control and Escape comes back.
$("tree").addEventListener("keydown", (e) => {
  const node = e.target.closest('[role="treeitem"]');
  if (!node) return;
  if (e.target !== node) {
    if (e.key === "Escape") { e.preventDefault(); node.focus(); }
    return;
  }
  const all = [...$("tree").querySelectorAll('[role="treeitem"]')];
  const at = all.indexOf(node);
  const index = Number(node.dataset.index);
  const go = (n) => { if (n) { activeItem = Number(n.dataset.index); all.forEach((t) => (t.tabIndex = t === n ? 0 : -1)); n.focus(); } };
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
    case "Enter": {
      const target = node.querySelector(':scope > .row .control [tabindex="0"], :scope > .row .control input:not([disabled])');
      if (target) target.focus();
      break;
    }
    default: return;
  }
  e.preventDefault();
});

// --- dialogs

// The dialog font's base units: the average width of the alphabet and the
// font's height, as the platform measures them; dialog units are a quarter
// of the one and an eighth of the other.
function baseUnits(font) {
  const ctx = document.createElement("canvas").getContext("2d");
  ctx.font = font;
  const m = ctx.measureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const x = Math.round(m.width / 52);
  const y = Math.ceil(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
  return { x: x > 0 ? x : 6, y: y > 0 ? y : 13 };
}

// "&Resolve": the text with its mnemonic underlined, and the letter.
function mnemonicText(text) {
  const at = text.search(/&[^&]/);
  const plain = text.replace(/&(.)/g, "$1");
  if (at < 0) return { nodes: [plain], key: "" };
  const before = text.slice(0, at).replace(/&(.)/g, "$1");
  const letter = text[at + 1];
  const after = text.slice(at + 2).replace(/&(.)/g, "$1");
  return { nodes: [before, el("u", { text: letter }), after], key: letter.toLowerCase() };
}

function showDialog(d, focusKey) {
  if (!shownDialog) focusBeforeDialog = focusKey;
  shownDialog = d.serial;
  const modal = $("modal");
  const box = el("div", {
    class: "dialog" + (d.messageBox ? " messagebox" : ""), role: d.messageBox ? "alertdialog" : "dialog",
    "aria-modal": "true", "aria-labelledby": "dialog-title", "data-dialog": d.messageBox ? "messagebox" : d.id,
  });
  box.append(el("div", { class: "titlebar", id: "dialog-title", text: d.caption }));
  const client = el("div", { class: "client" });
  const buttons = [];
  const keys = new Map();
  const addButton = (b, kind) => {
    const { nodes, key } = mnemonicText(b.text);
    const button = el("button", { type: "button", class: kind, disabled: b.enabled === false, "data-id": b.id }, ...nodes);
    button.addEventListener("click", () => answer(b.id));
    if (key) keys.set(key, b.id);
    buttons.push(button);
    return button;
  };
  if (d.messageBox) {
    client.append(el("p", { id: "dialog-text", text: d.text }));
    box.setAttribute("aria-describedby", "dialog-text");
    const row = el("div", { class: "buttons" });
    for (const b of d.buttons) row.append(addButton(b, "button"));
    client.append(row);
  } else {
    const points = d.font && d.font.pointSize ? d.font.pointSize : 8;
    const family = d.font && d.font.name ? `"${d.font.name}", system-ui, sans-serif` : "system-ui, sans-serif";
    const font = `${(points * 96) / 72}px ${family}`;
    const base = baseUnits(font);
    const px = (x, y) => [Math.round((x * base.x) / 4), Math.round((y * base.y) / 8)];
    const [, , cx, cy] = d.position;
    const [w, h] = px(cx, cy);
    client.style.font = font;
    client.style.width = w + "px";
    client.style.height = h + "px";
    for (const c of d.controls) {
      if (!c.visible) continue;
      let node;
      if (c.kind === "button" || c.kind === "defbutton") node = addButton(c, c.kind);
      else if (c.kind === "groupbox") node = el("div", { class: "ctl-groupbox", role: "group", "aria-label": c.text || undefined });
      else if (c.kind === "picture") node = el("img", { class: "ctl-picture", src: withToken("/picture/" + c.id), alt: "" });
      else node = el("div", { class: "ctl-text", "data-id": c.id, text: c.text.replace(/&(.)/g, "$1") });
      const [x, y, cw, ch] = c.position;
      const [left, top] = px(x, y);
      const [width, height] = px(cw, ch);
      Object.assign(node.style, { left: left + "px", top: top + "px", width: width + "px", height: height + "px" });
      client.append(node);
    }
  }
  box.append(client);
  // Escape gives the dialog its cancel command (a message box: its Cancel
  // button, or its only button); Tab stays inside; a mnemonic letter, with
  // or without Alt, presses its button.
  box.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      if (!d.messageBox) answer(2);
      else {
        const ids = d.buttons.map((b) => b.id);
        if (ids.includes(2)) answer(2);
        else if (ids.length === 1) answer(ids[0]);
      }
      return;
    }
    const live = buttons.filter((b) => !b.disabled);
    if (e.key === "Tab" && live.length) {
      e.preventDefault();
      const at = live.indexOf(document.activeElement);
      live[(at + (e.shiftKey ? -1 : 1) + live.length) % live.length].focus();
      return;
    }
    if (e.key === "Enter" && !(document.activeElement instanceof HTMLButtonElement)) {
      e.preventDefault();
      const def = live.find((b) => b.classList.contains("defbutton")) || live[0];
      if (def) def.click();
      return;
    }
    const id = keys.get(e.key.toLowerCase());
    if (id !== undefined && !e.ctrlKey && !e.metaKey) { e.preventDefault(); answer(id); }
  });
  modal.replaceChildren(box);
  modal.hidden = false;
  const first = buttons.find((b) => b.classList.contains("defbutton") && !b.disabled) || buttons.find((b) => !b.disabled);
  (first || box).focus();
}

function hideDialog() {
  if (!shownDialog) return;
  shownDialog = 0;
  $("modal").hidden = true;
  $("modal").replaceChildren();
  if (focusBeforeDialog) refocus(focusBeforeDialog);
}

$("ok").addEventListener("click", () => act("ok"));
$("cancel").addEventListener("click", () => act("cancel"));
$("undo").addEventListener("click", () => act("undo"));
$("about").addEventListener("click", () => act("about"));
poll();
