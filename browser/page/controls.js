// The item controls of the sheet's tree: lists (a filterable one when long),
// radio buttons, numbers and the extra check box. Each is built from one item
// of the view; the cursor of a list moves here without asking the host, and
// only a commit (Space, Enter, a click) becomes an action.
"use strict";

// A list with more choices than this gets a filter box.
const kLongList = 12;

function el(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else e.setAttribute(k, v === true ? "" : String(v));
  }
  for (const c of children) if (c !== null && c !== undefined && c !== "") e.append(c);
  return e;
}

function iconImage(id, icons, overlay) {
  const known = id && icons.includes(id);
  if (!known && !overlay) return null;
  const box = el("span", { class: "choice-icon" });
  box.append(el("img", { class: "icon", src: withToken(known ? "/icon/" + id : "/warning.svg"), alt: "" }));
  if (known && overlay) box.append(el("img", { class: "overlay", src: withToken("/warning.svg"), alt: "" }));
  return box;
}

function ruledOutText(c) {
  return c.ruledOutBy ? "Ruled out by " + c.ruledOutBy : "Ruled out by another setting";
}

// The choices shown, in display order.
function choiceOrder(item) {
  const order = item.order && item.order.length ? item.order : item.choices.map((_, k) => k);
  return order.filter((k) => item.choices[k] && !item.choices[k].hidden);
}

// What is shown beside a choice's name: a paper form's size.
const choiceDetail = (c) => (state && state.details && Object.hasOwn(state.details, c.name) ? state.details[c.name] : "");

function choiceParts(item, k, icons) {
  const c = item.choices[k];
  const detail = choiceDetail(c);
  const parts = [];
  const icon = iconImage(c.icon, icons, c.ruledOut);
  if (icon) parts.push(icon);
  parts.push(el("span", { class: "choice-name", lang: c.lang, text: c.name }));
  // The size is the choice's description, not part of its name.
  if (detail) parts.push(el("span", { class: "detail", "aria-hidden": "true", text: detail }));
  return parts;
}

// The line under a control whose current choice is ruled out; the control
// names it as its description.
function reasonLine(item, icons) {
  const c = item.choices && item.choices[item.sel];
  if (!c || !c.ruledOut) return null;
  // What rules it out is named in the PPD's words.
  const why = c.ruledOutBy
    ? ["Ruled out by ", el("span", { lang: state && state.view && state.view.ppdLang, text: c.ruledOutBy })]
    : [ruledOutText(c)];
  return el("p", { class: "reason", id: "why-" + item.index }, iconImage(0, icons, true), ...why);
}

// The text after the selection while the extra check box is checked: the
// current choice's name, then the box's own words.
function checkedName(item) {
  const c = item.choices && item.choices[item.sel];
  return el("span", { class: "checked-name" }, el("span", { lang: c && c.lang, text: c ? c.name : String(item.sel) }),
    item.ext.checkedName);
}

function control(item, disabled, icons) {
  const box = el("div", { class: "control" });
  const reason = item.kind === "number" ? null : reasonLine(item, icons);
  const describedBy = reason ? reason.id : undefined;
  if (item.kind === "number") box.append(...numberField(item, disabled));
  else if (item.kind === "radios") box.append(radioGroup(item, disabled, icons, describedBy));
  else box.append(...listControl(item, disabled, icons, describedBy));
  if (reason) box.append(reason);
  if (item.ext && !item.ext.hidden) {
    const check = el("input", { type: "checkbox", disabled: disabled || item.ext.disabled, "data-key": "ext-" + item.index });
    check.checked = item.ext.checked;
    check.addEventListener("change", () => act("check", item.index, check.checked ? 1 : 0));
    box.append(el("label", { class: "ext" }, check, " ", item.ext.name));
    // While checked, the box's second text follows the selection.
    if (item.ext.checked && item.ext.checkedName) box.append(checkedName(item));
  }
  return box;
}

// --- numbers

// The number typed in a field, or the message saying what it takes.
function checkNumber(item, text) {
  const [low, high] = item.range || [0, 0];
  const value = Number(text);
  if (text.trim() !== "" && Number.isInteger(value) && value >= low && value <= high) return { value };
  return { message: `${item.name}: a whole number from ${low} to ${high}` };
}

function numberField(item, disabled) {
  const [low, high] = item.range || [0, 0];
  const errorId = "error-" + item.index;
  const input = el("input", {
    type: "number", min: low, max: high, step: 1, value: item.sel, disabled, "aria-labelledby": "label-" + item.index,
    "data-key": "num-" + item.index, "aria-describedby": errorId,
  });
  const error = el("span", { class: "field-error", id: errorId, hidden: true });
  const commit = () => {
    // A field left with letters reads as empty; its validity knows better.
    const text = input.validity.badInput ? "x" : input.value;
    const { value, message } = checkNumber(item, text);
    markInvalid(item.index, input, error, message);
    if (message) return false;
    if (value !== item.sel) act("set", item.index, value);
    return true;
  };
  input.addEventListener("change", commit);
  input.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    // Enter takes the number and presses OK, as the sheet's default button.
    e.preventDefault();
    e.stopPropagation();
    if (commit()) pressOk();
  });
  const parts = [input];
  if (item.suffix) parts.push(el("span", { class: "suffix", text: item.suffix }));
  parts.push(error);
  return parts;
}

function markInvalid(index, input, error, message) {
  if (message) invalidFields.set(index, message);
  else invalidFields.delete(index);
  input.setAttribute("aria-invalid", message ? "true" : "false");
  error.textContent = message || "";
  error.hidden = !message;
}

// --- lists

// The list's choices that the cursor can stop on: shown, not disabled, and
// (in a filtered list) matching the filter.
function stops(list) {
  return [...list.querySelectorAll('[role="option"]:not([hidden]):not([aria-disabled="true"])')];
}

function listControl(item, disabled, icons, describedBy) {
  const order = choiceOrder(item);
  if (!order.length) return [el("p", { class: "empty", id: "list-" + item.index, text: "none available" })];
  const long = order.length > kLongList;
  const list = el("div", {
    role: "listbox", id: "list-" + item.index, tabindex: long || disabled ? -1 : 0,
    "aria-labelledby": "label-" + item.index, "aria-disabled": disabled ? "true" : undefined,
    "aria-describedby": long ? undefined : describedBy, "data-key": "list-" + item.index,
  });
  for (const k of order) {
    const c = item.choices[k];
    const off = disabled || c.disabled;
    const option = el("div", {
      role: "option", id: `opt-${item.index}-${k}`, "aria-selected": String(k === item.sel), "data-choice": k,
      "aria-disabled": off ? "true" : undefined, class: c.ruledOut ? "ruled-out" : undefined,
      title: c.ruledOut ? ruledOutText(c) : undefined,
      "aria-description": [choiceDetail(c), c.ruledOut && ruledOutText(c)].filter(Boolean).join("; ") || undefined,
    }, ...choiceParts(item, k, icons));
    option.addEventListener("mousedown", (e) => e.preventDefault());
    option.addEventListener("click", () => {
      if (off) return;
      const focus = long ? filterBox : list;
      setCursor(item, list, option, focus);
      focus.focus();
      commitCursor(item, list);
    });
    list.append(option);
  }
  let filterBox = null;
  const keyTarget = long ? (filterBox = filterInput(item, list, disabled, describedBy)) : list;
  keyTarget.addEventListener("keydown", (e) => listKeys(e, item, list, keyTarget, !long));
  keyTarget.addEventListener("blur", () => setCursor(item, list, selectedOption(item, list), keyTarget));
  setCursor(item, list, selectedOption(item, list), keyTarget);
  if (long) applyFilter(item, list, filterBox, false);
  return long ? [filterBox, list, el("span", { class: "match-count", id: "count-" + item.index, "aria-live": "polite" })] : [list];
}

function selectedOption(item, list) {
  return list.querySelector(`[data-choice="${item.sel}"]`);
}

function setCursor(item, list, option, focusHolder) {
  const old = list.querySelector(".cursor");
  if (old && old !== option) old.classList.remove("cursor");
  cursors.set(item.index, option ? Number(option.dataset.choice) : item.sel);
  if (!option) { focusHolder.removeAttribute("aria-activedescendant"); return; }
  option.classList.add("cursor");
  focusHolder.setAttribute("aria-activedescendant", option.id);
  scrollIntoList(list, option);
}

function scrollIntoList(list, option) {
  const top = option.offsetTop - list.offsetTop - list.clientTop;
  if (top < list.scrollTop) list.scrollTop = top;
  else if (top + option.offsetHeight > list.scrollTop + list.clientHeight)
    list.scrollTop = top + option.offsetHeight - list.clientHeight;
}

// Selects the choice under the cursor; false when it is selected already.
function commitCursor(item, list) {
  const k = cursors.get(item.index);
  if (k === undefined || k === item.sel) return false;
  const c = item.choices[k];
  if (!c || c.disabled) return false;
  act("select", item.index, k);
  return true;
}

// Letters typed within a moment of each other find the next choice whose
// name starts with them; one letter repeated steps through those.
const typeAhead = { text: "", at: 0 };

function findTyped(all, at, key) {
  const now = Date.now();
  typeAhead.text = (now - typeAhead.at > 700 ? "" : typeAhead.text) + key.toLowerCase();
  typeAhead.at = now;
  const text = typeAhead.text;
  const repeat = [...text].every((ch) => ch === text[0]);
  const wanted = repeat ? text[0] : text;
  const starts = (o) => o.querySelector(".choice-name").textContent.toLowerCase().startsWith(wanted);
  const from = repeat ? at + 1 : Math.max(at, 0);
  return all.slice(from).find(starts) || all.slice(0, from).find(starts) || null;
}

function listKeys(e, item, list, holder, typeToFind) {
  if (list.getAttribute("aria-disabled") === "true" || e.altKey || e.ctrlKey || e.metaKey) return;
  const all = stops(list);
  const current = list.querySelector(".cursor");
  const at = all.indexOf(current);
  const typing = typeAhead.text && Date.now() - typeAhead.at <= 700;
  if (typeToFind && e.key.length === 1 && (e.key !== " " || typing)) {
    e.preventDefault();
    const to = findTyped(all, at, e.key);
    if (to) setCursor(item, list, to, holder);
    return;
  }
  const page = Math.max(1, Math.floor(list.clientHeight / ((all[0] && all[0].offsetHeight) || 18)) - 1);
  const from = at < 0 ? 0 : at;
  const moves = {
    ArrowDown: Math.min(from + (at < 0 ? 0 : 1), all.length - 1), ArrowUp: Math.max(from - 1, 0),
    PageDown: Math.min(from + page, all.length - 1), PageUp: Math.max(from - page, 0), Home: 0, End: all.length - 1,
  };
  if (e.key in moves) {
    e.preventDefault();
    if (all.length) setCursor(item, list, all[moves[e.key]], holder);
    return;
  }
  if (e.key === " " && typeToFind) {
    e.preventDefault();
    commitCursor(item, list);
  } else if (e.key === "Enter") {
    // Enter on the selected choice is the sheet's Enter: OK.
    if (commitCursor(item, list)) { e.preventDefault(); e.stopPropagation(); }
  } else if (e.key === "Escape" && current && Number(current.dataset.choice) !== item.sel) {
    // The cursor goes back to the selection first; a second Escape cancels.
    e.preventDefault();
    e.stopPropagation();
    setCursor(item, list, selectedOption(item, list), holder);
  }
}

// --- the filter of a long list (the combobox pattern, its list always open)

function filterInput(item, list, disabled, describedBy) {
  const input = el("input", {
    type: "text", role: "combobox", class: "filter", "aria-expanded": "true", "aria-controls": list.id,
    "aria-autocomplete": "list", "aria-labelledby": "label-" + item.index, autocomplete: "off", spellcheck: "false",
    "aria-describedby": ["count-" + item.index, describedBy].filter(Boolean).join(" "),
    placeholder: "Type to filter", disabled, "data-key": "filter-" + item.index,
  });
  input.value = filters.get(item.index) || "";
  input.addEventListener("input", () => {
    filters.set(item.index, input.value);
    applyFilter(item, list, input, true);
  });
  return input;
}

function applyFilter(item, list, input, announce) {
  const words = input.value.toLowerCase().split(/\s+/).filter(Boolean);
  let shown = 0;
  const options = list.querySelectorAll('[role="option"]');
  for (const option of options) {
    const text = option.textContent.toLowerCase();
    const match = words.every((w) => text.includes(w));
    option.hidden = !match;
    if (match) ++shown;
  }
  const count = list.parentElement ? list.parentElement.querySelector(".match-count") : null;
  const countText = words.length ? `${shown} of ${options.length} shown` : "";
  if (count && announce) count.textContent = countText;
  const cursor = list.querySelector(".cursor");
  if (!cursor || cursor.hidden) {
    const first = stops(list)[0];
    setCursor(item, list, first || null, input);
  }
}

// --- radio buttons

function radioGroup(item, disabled, icons, describedBy) {
  const order = choiceOrder(item);
  const group = el("div", { role: "radiogroup", "aria-labelledby": "label-" + item.index, "aria-describedby": describedBy });
  const radios = [];
  for (const k of order) {
    const c = item.choices[k];
    const off = disabled || c.disabled;
    const radio = el("span", {
      role: "radio", "aria-checked": String(k === item.sel), "aria-disabled": off ? "true" : undefined,
      tabindex: k === item.sel && !disabled ? 0 : -1, title: c.ruledOut ? ruledOutText(c) : undefined,
      class: c.ruledOut ? "ruled-out" : undefined, "data-key": `radio-${item.index}-${k}`, "data-choice": k,
    }, ...choiceParts(item, k, icons));
    radio.addEventListener("click", () => { if (!off && k !== item.sel) act("select", item.index, k); });
    radio.addEventListener("keydown", (e) => {
      if (disabled) return;
      if (e.key === " ") {
        e.preventDefault();
        if (!off && k !== item.sel) act("select", item.index, k);
        return;
      }
      const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[e.key];
      if (step === undefined) return;
      e.preventDefault();
      // Arrows check the next radio button, as radio buttons do; the focus
      // goes there at once, the host's answer follows.
      const live = radios.filter((r) => r.getAttribute("aria-disabled") !== "true");
      const next = live[(live.indexOf(radio) + step + live.length) % live.length];
      if (!next || next === radio) return;
      next.tabIndex = 0;
      radio.tabIndex = -1;
      next.focus();
      act("select", item.index, Number(next.dataset.choice));
    });
    radios.push(radio);
    group.append(radio);
  }
  return group;
}
