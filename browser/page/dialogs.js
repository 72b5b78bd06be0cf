// The dialogs and message boxes the module opens, laid out from their
// templates; on a window too narrow for the template, the controls flow in
// reading order instead, so that every button stays in reach.
"use strict";

let shownDialog = 0;          // serial of the dialog on screen
let focusBeforeDialog = null; // data-key of what had the focus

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
    layOutTemplate(d, box, client, addButton);
  }
  box.append(client);
  // Escape gives the dialog its cancel command (a message box: its Cancel
  // button, or its only button); Tab stays inside; a mnemonic letter, with
  // or without Alt, presses its button.
  box.addEventListener("keydown", (e) => {
    e.stopPropagation();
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
  // The sheet behind is out of reach, for the mouse and for assistive tools.
  $("sheet").inert = true;
  const first = buttons.find((b) => b.classList.contains("defbutton") && !b.disabled) || buttons.find((b) => !b.disabled);
  box.tabIndex = -1;
  (first || box).focus();
}

// Texts of a template laid out as a grid: lines of two or more texts at the
// same height, in a run whose columns start at the same places. The first
// line heads the columns. Returns {rows: [[control]], members: Set} or null.
function textGrid(controls) {
  const texts = controls.filter((c) => c.kind === "text" && c.text).sort((a, b) => a.position[1] - b.position[1] || a.position[0] - b.position[0]);
  const lines = [];
  for (const c of texts) {
    const line = lines[lines.length - 1];
    if (line && Math.abs(line[0].position[1] - c.position[1]) <= 3) line.push(c);
    else lines.push([c]);
  }
  for (const line of lines) line.sort((a, b) => a.position[0] - b.position[0]);
  const sameColumns = (a, b) => a.length === b.length && a.every((c, i) => Math.abs(c.position[0] - b[i].position[0]) <= 6);
  let best = [];
  for (let i = 0; i < lines.length; ++i) {
    if (lines[i].length < 2) continue;
    let j = i + 1;
    while (j < lines.length && sameColumns(lines[i], lines[j])) ++j;
    if (j - i > best.length) best = lines.slice(i, j);
  }
  if (best.length < 2) return null;
  return { rows: best, members: new Set(best.flat()) };
}

function gridTable(grid, className, withIds) {
  const text = (c) => c.text.replace(/&(.)/g, "$1");
  const [head, ...body] = grid.rows;
  return el("table", { class: className },
    el("thead", {}, el("tr", {}, ...head.map((c) => el("th", { scope: "col", text: text(c) })))),
    el("tbody", {}, ...body.map((row) => el("tr", {}, ...row.map((c) => el("td", { "data-id": withIds ? c.id : undefined, text: text(c) }))))));
}

function layOutTemplate(d, box, client, addButton) {
  const points = d.font && d.font.pointSize ? d.font.pointSize : 8;
  const family = d.font && d.font.name ? `"${d.font.name}", ${kFontFamilies}` : kFontFamilies;
  const font = `${(points * 96) / 72}px ${family}`;
  const base = baseUnits(font);
  const px = (x, y) => [Math.round((x * base.x) / 4), Math.round((y * base.y) / 8)];
  const [, , cx, cy] = d.position;
  const [w, h] = px(cx, cy);
  client.style.font = font;
  // Too wide for the window: the controls in reading order, the buttons last.
  const flow = w + 16 > window.innerWidth;
  if (flow) client.classList.add("flow");
  else Object.assign(client.style, { width: w + "px", height: h + "px" });
  const texts = [];
  const row = el("div", { class: "buttons" });
  const controls = d.controls.filter((c) => c.visible);
  if (flow) controls.sort((a, b) => a.position[1] - b.position[1] || a.position[0] - b.position[0]);
  // A grid of texts reads as a table: shown as one when the controls flow,
  // else beside the drawn texts for assistive tools only.
  const grid = textGrid(controls);
  if (grid && !flow) client.append(gridTable(grid, "visually-hidden", false));
  for (const c of controls) {
    if (grid && grid.members.has(c)) {
      if (flow) {
        if (c === grid.rows[0][0]) client.append(gridTable(grid, "ctl-grid", true));
        continue;
      }
    }
    let node;
    const button = c.kind === "button" || c.kind === "defbutton";
    if (button) node = addButton(c, c.kind);
    else if (c.kind === "groupbox") {
      if (flow) continue;
      node = el("div", { class: "ctl-groupbox", role: "group", "aria-label": c.text || undefined });
    } else if (c.kind === "picture") node = el("img", { class: "ctl-picture", src: withToken("/picture/" + c.id), alt: "" });
    else {
      const inGrid = grid && grid.members.has(c);
      node = el("div", { class: "ctl-text", id: "dlg-text-" + c.id, "data-id": c.id, text: c.text.replace(/&(.)/g, "$1"),
        "aria-hidden": inGrid ? "true" : undefined });
      if (c.text && !inGrid) texts.push(node.id);
    }
    if (flow) {
      (button ? row : client).append(node);
      continue;
    }
    const [x, y, cw, ch] = c.position;
    const [left, top] = px(x, y);
    const [width, height] = px(cw, ch);
    Object.assign(node.style, { left: left + "px", top: top + "px", width: width + "px", height: height + "px" });
    client.append(node);
  }
  if (flow) client.append(row);
  if (texts.length) box.setAttribute("aria-describedby", texts.join(" "));
}

function hideDialog() {
  if (!shownDialog) return;
  shownDialog = 0;
  $("modal").hidden = true;
  $("modal").replaceChildren();
  $("sheet").inert = false;
  // The focus goes back to the control that brought the dialog up.
  if (focusBeforeDialog && !refocus(focusBeforeDialog)) focusFirstItem();
  focusBeforeDialog = null;
}

// A narrower or wider window lays the open dialog out anew.
let resizeTimer = 0;
window.addEventListener("resize", () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => {
    if (!shownDialog || !state || !state.dialog) return;
    const key = focusBeforeDialog;
    shownDialog = 0;
    showDialog(state.dialog, key);
  }, 100);
});
