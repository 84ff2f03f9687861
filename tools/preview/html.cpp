#include "preview/html.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "dump/json.h"
#include "image/blocknames.h"
#include "image/outfile.h"
#include "preview/canvas.h"
#include "preview/render.h"

namespace preview {

namespace {

// Text from the image (object names, texts, the file's path) comes from the
// user's files: in the page it is escaped for HTML, and bytes that are no
// UTF-8 show as U+FFFD, as vxc-dump's JSON shows them.
std::string html_text(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
          // Control characters other than tab and line ends are not allowed in
          // an HTML document.
          if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') out += "\xEF\xBF\xBD";
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A whole, shortest-form sequence of 2 to 4 bytes, no surrogate, at most
    // U+10FFFF; anything else is one replaced byte.
    std::size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len && i + len <= n) {
      for (std::size_t k = 1; k < len; ++k)
        if ((p[i + k] & 0xC0) != 0x80) len = 0;
    } else {
      len = 0;
    }
    if (len == 3 && ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] >= 0xA0))) len = 0;
    if (len == 4 && ((c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] >= 0x90))) len = 0;
    if (len) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// JSON inside a <script> element: ASCII only, and no '<', '>' or '&', so
// that no text of the image can end the element or open a comment.
std::string script_json(const dump::Json& j) {
  const std::string text = j.dump(-1, ' ', true, dump::Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out;
}

std::string screen_id(int index) { return BLOK_EKRAN + std::to_string(index); }

// The label of an object in the list and in an area's tooltip: its index,
// its type and its name (as adresy.h gives it; a made-up name in <> is left out).
std::string label(const dump::Object& o) {
  std::string s = "#";
  s += std::to_string(o.index);
  s += ' ';
  if (o.type == "?") {
    s += "code ";
    s += std::to_string(o.code);
  } else {
    s += o.type;
  }
  if (!o.name.empty() && o.name.front() != '<') {
    s += ' ';
    s += o.name;
  }
  return s;
}

// The rest of an anchor's class and its attributes, after "class=\"area" or
// "class=\"obj". An object that changes screens leads to its target when
// that screen is on the page; every other object is a button for the panel.
std::string anchor(int screen, const dump::Object& o, const Area& a, const std::set<int>& shown) {
  std::string s;
  if (a.target >= 0) s += " target";
  if (a.hidden) s += " hidden";
  s += "\" data-screen=\"" + std::to_string(screen) + "\" data-object=\"" + std::to_string(a.object) + "\"";
  if (a.target >= 0) s += " data-target=\"" + std::to_string(a.target) + "\"";
  if (a.target >= 0 && shown.count(a.target)) s += " href=\"#" + screen_id(a.target) + "\"";
  else s += " tabindex=\"0\" role=\"button\"";
  s += " title=\"" + html_text(label(o)) + "\"";
  return s;
}

constexpr const char* kStyle = R"(
body { margin: 0; font: 14px sans-serif; background: #eee; color: #111; }
main { margin-right: 420px; padding: 8px 16px; }
h1 { font-size: 18px; margin: 4px 0 12px; }
section.screen { margin: 0 0 24px; padding: 8px; background: #fff; border: 3px solid transparent; width: max-content; }
section.screen.current { border-color: #e60; }
section.screen h2 { font-size: 16px; margin: 0 0 6px; }
.pic { position: relative; width: 480px; height: 320px; overflow: hidden; }
.pic img { display: block; width: 480px; height: 320px; image-rendering: pixelated; }
.area { position: absolute; box-sizing: border-box; border: 1px solid rgba(255, 0, 255, 0.9); cursor: pointer; }
.area:hover { background: rgba(255, 0, 255, 0.2); }
.area.target { border-color: rgba(0, 220, 255, 0.95); }
.area.hidden { border-style: dashed; }
.area.selected, .objects a.selected { background: rgba(255, 230, 0, 0.4); }
ul.objects { margin: 6px 0 0; padding: 0; list-style: none; columns: 2; width: 480px; font-size: 12px; }
ul.objects a { color: #124; text-decoration: none; cursor: pointer; }
ul.objects a.hidden { font-style: italic; }
ul.objects a.target::after { content: " \2192"; }
aside { position: fixed; top: 0; right: 0; bottom: 0; width: 400px; overflow: auto; background: #fafafa;
        border-left: 1px solid #999; padding: 8px 12px; box-sizing: border-box; }
aside h2 { font-size: 16px; margin: 4px 0 8px; }
aside table { border-collapse: collapse; width: 100%; font-size: 12px; }
aside td, aside th { border: 1px solid #ccc; padding: 2px 4px; text-align: left; vertical-align: top; }
aside pre { font-size: 11px; white-space: pre-wrap; word-break: break-all; background: #fff; border: 1px solid #ccc; padding: 4px; }
.legend span { display: inline-block; padding: 0 4px; margin-right: 6px; border: 1px solid; }
)";

// Fills the panel from VXC (the objects of each screen as vxc-dump's JSON
// gives them) with DOM text only: nothing from the image is parsed as HTML.
constexpr const char* kScript = R"(
(function () {
  'use strict';
  const panel = document.getElementById('panel');
  function el(tag, text) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function show(screen, index, target) {
    const s = VXC.screens[String(screen)];
    if (!s) return;
    const o = s.objects[index];
    const boxes = s.areas[index].filter(function (a) { return a.w > 0 && a.h > 0; });
    document.querySelectorAll('.selected').forEach(function (e) { e.classList.remove('selected'); });
    document.querySelectorAll('[data-screen="' + screen + '"][data-object="' + index + '"]')
      .forEach(function (e) { e.classList.add('selected'); });
    const body = document.getElementById('object');
    body.replaceChildren();
    body.dataset.screen = screen;
    body.dataset.object = index;
    body.appendChild(el('h2', 'Screen ' + screen + ', object ' + o.index + ': ' +
                        (o.type === null ? 'code ' + o.code : o.type) + (o.name === null ? '' : ' ' + o.name)));
    const facts = el('p');
    facts.appendChild(el('span', 'box ' + (boxes.length ? boxes.map(function (a) {
      return a.x + ',' + a.y + ' ' + a.w + 'x' + a.h;
    }).join(', ') : 'none') + (s.areas[index].some(function (a) { return a.hidden; }) ? ', hidden' : '')));
    if (target >= 0) {
      facts.appendChild(el('span', '; changes to '));
      if (VXC.screens[String(target)]) {
        const a = el('a', 'screen ' + target);
        a.href = '#' + VXC.prefix + target;
        a.className = 'goto';
        facts.appendChild(a);
      } else {
        facts.appendChild(el('span', 'screen ' + target + ' (not on this page)'));
      }
    }
    body.appendChild(facts);
    const table = el('table');
    table.className = 'fields';
    const head = el('tr');
    ['key', 'value', 'kind', 'offset', 'size'].forEach(function (h) { head.appendChild(el('th', h)); });
    table.appendChild(head);
    o.fields.forEach(function (f) {
      const tr = el('tr');
      tr.dataset.key = f.key;
      [f.key, f.text, f.kind, String(f.offset), String(f.size)].forEach(function (v) { tr.appendChild(el('td', v)); });
      table.appendChild(tr);
    });
    body.appendChild(table);
    body.appendChild(el('h2', 'As vxc-dump --json gives it'));
    body.appendChild(el('pre', JSON.stringify(o, null, 2)));
    panel.scrollTop = 0;
  }
  function markCurrent() {
    document.querySelectorAll('section.screen.current').forEach(function (e) { e.classList.remove('current'); });
    const id = decodeURIComponent(location.hash.slice(1));
    const s = id ? document.getElementById(id) : null;
    if (s && s.classList.contains('screen')) s.classList.add('current');
  }
  document.addEventListener('click', function (ev) {
    const t = ev.target.closest('[data-object]');
    if (t) show(t.dataset.screen, Number(t.dataset.object), t.dataset.target === undefined ? -1 : Number(t.dataset.target));
    // An object that changes screens is an anchor to its target: the
    // browser follows it, and hashchange marks the screen.
  });
  document.addEventListener('keydown', function (ev) {
    const t = ev.target.closest && ev.target.closest('[data-object]:not([href])');
    if (t && (ev.key === 'Enter' || ev.key === ' ')) {
      ev.preventDefault();
      show(t.dataset.screen, Number(t.dataset.object), t.dataset.target === undefined ? -1 : Number(t.dataset.target));
    }
  });
  window.addEventListener('hashchange', markCurrent);
  markCurrent();
  panel.dataset.ready = '1';
})();
)";

}  // namespace

std::string PictureName(int index) { return screen_id(index) + ".png"; }

std::string Page(const dump::Dump& d, const std::vector<int>& screens, const Values* values) {
  const std::set<int> shown(screens.begin(), screens.end());
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>vxc-preview: " + html_text(d.image_file) + "</title>\n";
  h += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";
  h += "<h1>" + html_text(d.image_file) + "</h1>\n";
  if (!d.stale.empty()) h += "<p class=\"stale\">This image may not match the project files: " + html_text(d.stale) + "</p>\n";
  h += "<p class=\"legend\"><span style=\"border-color:#f0f\">object</span><span style=\"border-color:#0cf\">changes "
       "screens</span><span style=\"border-color:#f0f;border-style:dashed\">hidden</span>click an object to see its "
       "fields</p>\n";

  dump::Json data = {{"prefix", BLOK_EKRAN}, {"screens", dump::Json::object()}};
  // An object's members are a vector that copies them all whenever it grows:
  // room for every screen is made at once.
  data["screens"].get_ref<dump::Json::object_t&>().reserve(screens.size());
  for (int i : screens) {
    const dump::Screen& s = d.screens.at(static_cast<std::size_t>(i));
    const std::vector<Area> areas = ScreenAreas(d, i, values);
    const std::string id = screen_id(i);
    h += "<section class=\"screen\" id=\"" + id + "\" data-screen=\"" + std::to_string(i) + "\">\n";
    h += "<h2>Screen " + std::to_string(i) + " <small>" + PictureName(i) + ", " + std::to_string(s.objects.size()) +
         " objects</small></h2>\n";
    h += "<div class=\"pic\"><img src=\"" + PictureName(i) + "\" width=\"" + std::to_string(Canvas::W) +
         "\" height=\"" + std::to_string(Canvas::H) + "\" alt=\"screen " + std::to_string(i) + "\">\n";
    std::string list = "<ul class=\"objects\">\n";
    dump::Json objects = dump::Json::array(), boxes = dump::Json::array();
    for (const dump::Object& o : s.objects) objects.push_back(dump::ObjectToJson(o));
    for (std::size_t k = 0; k < s.objects.size(); ++k) {
      const dump::Object& o = s.objects[k];
      // An object may have more than one area (a title bar's two icons),
      // each with its own target; the object's entry in the list leads
      // where its first area with a target leads.
      Area entry;
      entry.object = static_cast<int>(k);
      dump::Json own = dump::Json::array();
      for (const Area& a : areas) {
        if (a.object != entry.object) continue;
        own.push_back({{"x", a.x}, {"y", a.y}, {"w", a.w}, {"h", a.h}, {"target", a.target}, {"hidden", a.hidden}});
        if (entry.target < 0) entry.target = a.target;
        entry.hidden = entry.hidden || a.hidden;
        if (a.w > 0 && a.h > 0)
          h += "<a class=\"area" + anchor(i, o, a, shown) + " style=\"left:" + std::to_string(a.x) + "px;top:" +
               std::to_string(a.y) + "px;width:" + std::to_string(a.w) + "px;height:" + std::to_string(a.h) +
               "px\"></a>\n";
      }
      boxes.push_back(own);
      list += "<li><a class=\"obj" + anchor(i, o, entry, shown) + ">" + html_text(label(o)) + "</a></li>\n";
    }
    h += "</div>\n" + list + "</ul>\n</section>\n";
    dump::Json& entry = data["screens"][std::to_string(i)];
    entry["objects"] = std::move(objects);
    entry["areas"] = std::move(boxes);
  }
  h += "</main>\n<aside id=\"panel\"><div id=\"object\"><h2>Objects</h2><p>Click an object on a screen or in the "
       "list below it to see its fields.</p></div></aside>\n";
  h += "<script>\nconst VXC = " + script_json(data) + ";\n" + kScript + "</script>\n</body>\n</html>\n";
  return h;
}

std::string WritePageText(const std::string& text, const OutFolder& folder, const std::string& name) {
  OutFile out;
  if (!out.create_in(folder, name.c_str(), OutName::Chosen)) return std::strerror(out.error() ? out.error() : EIO);
  out.write(text.data(), text.size());
  if (!out.commit()) return std::strerror(out.error() ? out.error() : EIO);
  return "";
}

}  // namespace preview
