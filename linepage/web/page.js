// SPDX-License-Identifier: GPL-3.0-or-later
// The line page: fetches the views (api/*.json), lays them out. Every number comes computed
// from the server; here only formatting. body[data-ready] turns "yes" once everything shown
// is loaded, "error" when a view could not be read (the reason is on the page).
"use strict";

let words = {};
const t = (s) => words[s] || s;

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === null || v === undefined || v === false) continue;
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v === true ? "" : v);
  }
  for (const c of children.flat()) {
    if (c === null || c === undefined) continue;
    e.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return e;
}

const dash = "\u2014";
const fixed = (x, d) => (x === null || x === undefined ? dash : Number(x).toFixed(d));
const percent = (x) => (x === null || x === undefined ? dash : fixed(x, 1) + " %");
const num = (x) => (x === null || x === undefined ? dash : String(x));

// key: the view's name in a copy written by line export (data.js), which a page opened from
// a file reads instead of asking a server.
async function getJson(path, key) {
  if (window.LINE_PAGE_DATA) {
    const view = window.LINE_PAGE_DATA[key || path];
    if (view === undefined)
      throw new Error(t("This copy of the page does not hold that view: line serve shows it."));
    return view;
  }
  const response = await fetch(path, {cache: "no-store"});
  let body = null;
  try {
    body = await response.json();
  } catch (e) {
    throw new Error(t("The server's answer could not be read.") + " (" + path + ")");
  }
  if (!response.ok) throw new Error(body && body.error ? body.error : response.statusText);
  return body;
}

function showError(e) {
  const box = document.getElementById("error");
  box.hidden = false;
  box.textContent = (box.textContent ? box.textContent + "\n" : "") + e.message;
}

function table(id, head, rows) {
  const tbl = document.getElementById(id) || el("table", {id});
  tbl.replaceChildren(
    el("thead", {}, el("tr", {}, head.map((h) => el("th", {class: h.num ? "num" : null, text: h.label})))),
    el("tbody", {}, rows));
  // Each cell named by its column, for the narrow layout that shows rows as cards.
  for (const tr of tbl.tBodies[0].rows)
    Array.from(tr.cells).forEach((td, i) => { if (head[i]) td.dataset.label = head[i].label; });
  return tbl;
}

function cell(text, cls) { return el("td", {class: cls}, text); }

function serialLink(serial) {
  return el("a", {class: "serial", href: "#unit/" + encodeURIComponent(serial)}, serial);
}

// --- The line now -------------------------------------------------------------------------
function renderLineNow(v, yields) {
  const yieldOf = {};
  for (const y of yields ? yields.station : []) yieldOf[y.group] = y;
  document.getElementById("as-of").textContent = t("Database time (UTC):") + " " + v.now_utc;
  document.getElementById("line-note").textContent =
    t("A station silent for more than this many minutes stands out:") + " " +
    v.silent_after_minutes + ". " + t("Units this shift: the last hours:") + " " + v.shift_hours + ".";
  const rows = v.stations.map((s) =>
    el("tr", {class: s.silent ? "silent" : null, "data-station": s.station},
      cell(s.station),
      cell(s.last_contact_utc === null ? t("never") : s.last_contact_utc),
      el("td", {}, s.silent
        ? el("span", {class: "badge silent"}, s.silent_minutes === null ? t("never heard from")
                                                                        : t("silent") + " " + fixed(s.silent_minutes, 0) + " " + t("min"))
        : el("span", {class: "badge ok"}, t("in touch"))),
      cell(num(s.backlog), "num backlog"),
      cell(s.plan_name === null ? (s.plan_sha256 === null ? dash : s.plan_sha256.slice(0, 8))
                                : s.plan_name + " " + s.plan_sha256.slice(0, 8)),
      cell(num(s.program)),
      cell(num(s.units_this_shift), "num"),
      cell(percent(yieldOf[s.station] && yieldOf[s.station].first_pass_yield), "num fpy"),
      cell(percent(yieldOf[s.station] && yieldOf[s.station].final_yield), "num final")));
  table("stations", [
    {label: t("Station")}, {label: t("Last contact (UTC)")}, {label: t("State")},
    {label: t("Backlog"), num: true}, {label: t("Plan")}, {label: t("Program")},
    {label: t("Units this shift"), num: true}, {label: t("First-pass yield"), num: true},
    {label: t("Final yield"), num: true}], rows);
}

// --- Yield --------------------------------------------------------------------------------
function yieldRows(list, label) {
  return list.map((y) => el("tr", {"data-group": y.group},
    cell(label(y.group)), cell(y.runs, "num"), cell(y.retests, "num"), cell(y.first_runs, "num"),
    cell(y.first_passed, "num"), cell(percent(y.first_pass_yield), "num fpy"), cell(y.units, "num"),
    cell(y.final_passed, "num"), cell(percent(y.final_yield), "num final")));
}

function yieldHead(first) {
  return [{label: first}, {label: t("Runs"), num: true}, {label: t("Retests"), num: true},
    {label: t("First runs"), num: true}, {label: t("Passed first time"), num: true},
    {label: t("First-pass yield"), num: true}, {label: t("Units"), num: true},
    {label: t("Passed in the end"), num: true}, {label: t("Final yield"), num: true}];
}

function figure(id, value, label) {
  return el("div", {class: "figure", id}, el("div", {class: "value"}, value), el("div", {class: "label"}, label));
}

let resizers = [];
function chartWidth(container) { return Math.max(240, container.clientWidth || 600); }

function plot(container, opts, data) {
  const width = chartWidth(container);
  const u = new uPlot(Object.assign({width, height: width < 500 ? 180 : 220}, opts), data, container);
  resizers.push(() => u.setSize({width: chartWidth(container), height: u.height}));
  return u;
}

function renderYield(v) {
  const total = v.total;
  document.getElementById("yield-total").replaceChildren(
    figure("total-fpy", percent(total && total.first_pass_yield), t("First-pass yield")),
    figure("total-final", percent(total && total.final_yield), t("Final yield")),
    figure("total-units", num(total ? total.units : 0), t("Units")),
    figure("total-retests", num(total ? total.retests : 0), t("Retests")));
  table("yield-day", yieldHead(t("Day (UTC)")), yieldRows(v.day, (g) => g));
  table("yield-station", yieldHead(t("Station")), yieldRows(v.station, (g) => g));
  table("yield-plan", yieldHead(t("Plan version")),
    yieldRows(v.plan, (g) => (v.plan_names[g] ? v.plan_names[g] + " " : "") + g.slice(0, 12)));
  const box = document.getElementById("yield-chart");
  box.replaceChildren();
  if (v.day.length > 0) {
    const xs = v.day.map((y) => Date.parse(y.group + "T00:00:00Z") / 1000);
    const day = (s) => new Date(s * 1000).toISOString().slice(0, 10); // the UTC day, as grouped
    plot(box, {
      scales: {x: {time: false}, y: {range: [0, 100]}},
      padding: [12, 44, 0, 0], // the last day's date whole at the right edge
      series: [{label: t("Day (UTC)"), value: (u, s) => (s === null ? dash : day(s))}, {label: t("First-pass yield") + ", %", stroke: "#c8463d", width: 2},
               {label: t("Final yield") + ", %", stroke: "#1f6b2b", width: 2}],
      axes: [{space: 90, incrs: [86400, 7 * 86400, 28 * 86400],
               values: (u, splits) => splits.map(day)}, {size: 40}],
    }, [xs, v.day.map((y) => y.first_pass_yield), v.day.map((y) => y.final_yield)]);
  }
}

// --- Pareto -------------------------------------------------------------------------------
async function showFailedRuns(step, button) {
  const box = document.getElementById("failed-runs");
  box.dataset.ready = "no";
  document.querySelectorAll("#pareto-bars .bar").forEach((b) => b.classList.toggle("chosen", b === button));
  try {
    const v = await getJson("api/failures.json?step=" + encodeURIComponent(step), "failures:" + step);
    const rows = v.runs.map((r) => el("tr", {},
      el("td", {}, serialLink(r.serial)), cell(r.station), cell(r.start_utc), cell(r.attempt, "num"),
      cell(r.measured), cell(r.limit), cell(r.message, "wrap")));
    box.replaceChildren(el("h3", {}, t("Failed runs of the step:") + " " + step),
      el("div", {class: "table-wrap"}, table("failed-runs-table", [
        {label: t("Serial")}, {label: t("Station")}, {label: t("Start (UTC)")}, {label: t("Attempt"), num: true},
        {label: t("Measured")}, {label: t("Limit")}, {label: t("Message")}], rows)));
    box.dataset.ready = "yes";
  } catch (e) {
    showError(e);
    box.dataset.ready = "error";
  }
}

function renderPareto(v) {
  const box = document.getElementById("pareto-bars");
  if (v.steps.length === 0) {
    box.replaceChildren(el("p", {class: "note"}, t("No step has failed.")));
    return;
  }
  const top = v.steps[0].failures;
  box.replaceChildren(...v.steps.map((s) => {
    const b = el("button", {class: "bar", type: "button", "data-step": s.step, "data-failures": s.failures,
                            title: t("Units:") + " " + s.units + ", " + t("cumulative") + " " + percent(s.cumulative)},
      el("span", {class: "label"}, s.step),
      el("span", {class: "track"}, el("span", {class: "fill", style: "width:" + (100 * s.failures / top) + "%"})),
      el("span", {class: "count"}, s.failures + " (" + percent(s.share) + ")"));
    b.addEventListener("click", () => showFailedRuns(s.step, b));
    return b;
  }));
}

// --- Control charts -----------------------------------------------------------------------
function constant(n, value) { return Array.from({length: n}, () => value); }

function renderChart(c, index) {
  const n = c.values.length;
  const xs = Array.from({length: n}, (_, i) => i + 1);
  const unit = c.unit ? " (" + c.unit + ")" : "";
  const beyond = new Set(c.beyond_control);
  const card = el("div", {class: "chart-card", id: "chart-" + index, "data-name": c.name, "data-step": c.step,
                          "data-plan": c.plan, "data-beyond-control": c.beyond_control.length,
                          "data-outside-limits": c.outside_limits.length},
    el("h3", {}, c.plan + " \u203a " + c.step + " \u203a " + c.name + unit),
    el("div", {class: "stats"},
      el("span", {}, t("Points:") + " " + n),
      el("span", {}, t("Mean:") + " " + fixed(c.mean, 3)),
      el("span", {}, t("Control limits:") + " " + fixed(c.lower_control, 3) + " \u2026 " + fixed(c.upper_control, 3) +
        " (" + t("from the first runs:") + " " + c.baseline + ")"),
      el("span", {}, t("Mean moving range:") + " " + fixed(c.mean_moving_range, 3)),
      el("span", {class: "beyond-control"}, t("Beyond the control limits:") + " " + c.beyond_control.length),
      el("span", {class: "outside-limits"}, t("Outside the test limits:") + " " + c.outside_limits.length)));
  if (c.cpk_meaningful && c.cpk !== null)
    card.append(el("div", {class: "stats"}, el("span", {class: "cpk"}, "Cpk: " + fixed(c.cpk, 2))));
  else if (!c.cpk_meaningful) {
    card.append(el("div", {class: "warning cpk-warning"},
      t("Cpk is not shown: the measurement's resolution is too coarse for its spread.") + " " +
      t("Resolution:") + " " + fixed(c.resolution, 3) + unit + ", " + t("sigma:") + " " + fixed(c.sigma_within, 3) + ". " +
      t("The readings by value:")));
    const most = Math.max(...c.histogram.map((h) => h[1]));
    card.append(el("div", {class: "histogram"}, c.histogram.map(([value, count]) =>
      el("div", {class: "column", title: value + ": " + count},
        el("span", {}, count),
        el("span", {class: "b", style: "height:" + Math.max(2, 80 * count / most) + "px"}),
        el("span", {}, String(value))))));
  }
  const individuals = el("div", {class: "chart individuals"});
  const ranges = el("div", {class: "chart ranges"});
  card.append(individuals, el("h4", {}, t("Moving range")), ranges);
  const history = c.limit_history.map((h) => el("tr", {},
    cell(h.from_utc), cell(h.plan_sha256.slice(0, 12)), cell(num(h.low), "num"), cell(num(h.high), "num")));
  card.append(el("h4", {}, t("Limit history")),
    el("div", {class: "table-wrap"}, table("limits-" + index,
      [{label: t("From (UTC)")}, {label: t("Plan version")}, {label: t("Low"), num: true}, {label: t("High"), num: true}], history)));
  document.getElementById("chart-list").append(card);

  const dots = {show: true, size: 5};
  plot(individuals, {
    scales: {x: {time: false}},
    legend: {show: true},
    series: [{label: t("Run")},
      {label: c.name, stroke: "#4f79b5", width: 1, points: dots},
      {label: t("Beyond the control limits"), stroke: "#d00", width: 0, points: {show: true, size: 9, fill: "#d00"}},
      {label: t("Upper control limit"), stroke: "#999", dash: [6, 4], points: {show: false}},
      {label: t("Mean"), stroke: "#555", points: {show: false}},
      {label: t("Lower control limit"), stroke: "#999", dash: [6, 4], points: {show: false}},
      {label: t("Low"), stroke: "#e07b00", width: 2, points: {show: false}, paths: uPlot.paths.stepped({align: 1})},
      {label: t("High"), stroke: "#e07b00", width: 2, points: {show: false}, paths: uPlot.paths.stepped({align: 1})}],
  }, [xs, c.values, c.values.map((v, i) => (beyond.has(i) ? v : null)),
      constant(n, c.upper_control), constant(n, c.mean), constant(n, c.lower_control), c.low, c.high]);
  plot(ranges, {
    scales: {x: {time: false}},
    series: [{label: t("Run")},
      {label: t("Moving range"), stroke: "#4f79b5", width: 1, points: dots},
      {label: t("Upper control limit"), stroke: "#999", dash: [6, 4], points: {show: false}}],
  }, [xs.slice(1), c.moving_ranges, constant(Math.max(0, n - 1), c.upper_moving_range)]);
}

function renderCharts(v) {
  const list = document.getElementById("chart-list");
  list.replaceChildren();
  if (v.charts.length === 0) list.append(el("p", {class: "note"}, t("No judged number has been measured yet.")));
  else list.append(el("p", {class: "note"}, t("Each chart shows the last production runs, at most:") + " " + v.max_points + "."));
  v.charts.forEach(renderChart);
}

// --- A unit's history ---------------------------------------------------------------------
async function showUnit(serial) {
  const box = document.getElementById("unit-history");
  box.dataset.ready = "no";
  document.getElementById("serial-input").value = serial;
  try {
    const v = await getJson("api/unit.json?serial=" + encodeURIComponent(serial), "unit:" + serial);
    const parts = [el("h3", {}, t("Serial") + " " + v.serial)];
    if (v.runs.length === 0 && v.repairs.length === 0)
      parts.push(el("p", {class: "note"}, t("The line holds no run of this serial.")));
    const events = v.runs.map((r) => ({time: r.start_utc, run: r}))
      .concat(v.repairs.map((p) => ({time: p.time_utc, repair: p})))
      .sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));
    for (const e of events) {
      if (e.repair) {
        const p = e.repair;
        parts.push(el("div", {class: "repair"}, el("strong", {}, t("Repair") + " " + p.time_utc),
          " \u2014 " + p.station + ", " + p.technician + ": " + p.code + (p.note ? " \u2014 " + p.note : "")));
        continue;
      }
      const r = e.run;
      const steps = r.steps.map((s) => el("tr", {},
        cell(s.name), cell(s.verdict, "verdict-" + s.verdict.replace(" ", "-")), cell(s.measured), cell(s.limit),
        cell(s.message + (s.adapter_error ? " (" + s.adapter_error + ")" : ""), "wrap")));
      parts.push(el("div", {class: "run", "data-verdict": r.verdict},
        el("h4", {}, r.start_utc + " \u2014 " + r.station + " \u2014 ",
          el("span", {class: "verdict-" + r.verdict}, r.verdict)),
        el("div", {}, t("Plan:") + " " + r.plan_name + " (" + r.plan_sha256.slice(0, 12) + "), " +
          t("attempt:") + " " + num(r.attempt) + ", " + t("purpose:") + " " + r.purpose + ", " +
          t("operator:") + " " + r.operator + ", " + r.program),
        r.stop_reason ? el("div", {}, t("Stopped:") + " " + r.stop_reason) : null,
        el("div", {class: "table-wrap"}, table(null, [{label: t("Step")}, {label: t("Verdict")},
          {label: t("Measured")}, {label: t("Limit")}, {label: t("Message")}], steps))));
    }
    box.replaceChildren(...parts);
    document.getElementById("unit-print").hidden = v.runs.length === 0;
    box.dataset.ready = "yes";
  } catch (e) {
    showError(e);
    box.dataset.ready = "error";
  }
}

function unitFromHash() {
  const m = location.hash.match(/^#unit\/(.+)$/);
  return m ? decodeURIComponent(m[1]) : null;
}

// --- Start --------------------------------------------------------------------------------
function translateStatic() {
  document.querySelectorAll("[data-word]").forEach((e) => { e.textContent = t(e.dataset.word); });
  document.getElementById("serial-input").placeholder = t("Serial number");
  document.title = t("Production line");
  document.getElementById("title").textContent = t("Production line");
  document.getElementById("nav").replaceChildren(...[["line-now", "The line now"], ["yield", "Yield"],
    ["pareto", "Failing steps"], ["charts", "Control charts"], ["unit", "Unit history"]]
    .map(([id, w]) => el("a", {href: "#" + id}, t(w))));
}

async function start() {
  let failed = false;
  const load = async (answer, render) => {
    try {
      await render(await answer);
    } catch (e) {
      failed = true;
      showError(e);
    }
  };
  try {
    const w = await getJson("api/words.json");
    words = w.words;
    document.documentElement.lang = w.language;
  } catch (e) {
    showError(e); // English then, from the source
  }
  translateStatic();
  // All asked at once; each view drawn as it arrives, the line's stations with their yields.
  const yields = getJson("api/yields.json");
  await Promise.all([
    // Without the yields (said once, by their own view) the stations still show the rest.
    load(getJson("api/now.json"), async (v) => renderLineNow(v, await yields.catch(() => null))),
    load(yields, renderYield),
    load(getJson("api/pareto.json"), renderPareto),
    load(getJson("api/charts.json"), renderCharts)]);
  document.getElementById("unit-form").addEventListener("submit", (e) => {
    e.preventDefault();
    const serial = document.getElementById("serial-input").value.trim();
    if (serial) location.hash = "#unit/" + encodeURIComponent(serial);
  });
  document.getElementById("unit-print").addEventListener("click", () => window.print());
  window.addEventListener("hashchange", () => {
    const serial = unitFromHash();
    if (serial) showUnit(serial).then(() => document.getElementById("unit").scrollIntoView());
  });
  window.addEventListener("resize", () => resizers.forEach((r) => r()));
  const serial = unitFromHash();
  if (serial) await showUnit(serial);
  // Milliseconds from the navigation's start, for the month's benchmark.
  document.body.dataset.readyMs = String(Math.round(performance.now()));
  document.body.dataset.ready = failed ? "error" : "yes";
}

start();
