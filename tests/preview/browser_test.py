#!/usr/bin/env python3
"""vxc-preview's index.html in a real browser (headless Chromium through
chromedriver and Selenium, all Debian packages).

A copy of examples/demo is compiled by the built vxc in a temporary folder
of the test's own, drawn by vxc-preview, and its index.html opened from the
disk: every screen's picture must load at 480 x 320; a click on an object
must show in the panel the very fields `vxc-dump --json` gives for it; a
click on an object that changes screens must land on its target screen. A
screenshot of the page is saved in the temporary folder, which is kept (and
named) when the test fails or VXC_KEEP_TEMP is set.

chromedriver is started by Selenium on 127.0.0.1 with a free port, bounded
in time and always stopped. Without Chromium, chromedriver or Selenium the
test is skipped (exit status 77), except on CI (CI set), where
scripts/install-test-deps.sh has installed them and a skip would hide that.

    tests/preview/browser_test.py BUILD_DIR SOURCE_DIR
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from browser import SCREEN_H, SCREEN_W, check, main, run, wait_for  # noqa: E402


def panel_fields(driver):
    """The (key, text) pairs of the panel's field table."""
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#object table.fields tr[data-key]'))"
        ".map(function (tr) { return [tr.dataset.key, tr.cells[1].textContent]; });")


def check_page(driver, page, dump):
    By = __import__("selenium.webdriver.common.by", fromlist=["By"]).By
    driver.get("file://" + page)
    wait_for(lambda: driver.execute_script("return document.getElementById('panel').dataset.ready === '1'"),
             "the page's script")

    # Every screen, its picture loaded at the screen's size.
    screens = dump["screens"]
    sections = driver.find_elements(By.CSS_SELECTOR, "section.screen")
    check([s.get_attribute("id") for s in sections] == [f"ekran{s['index']}" for s in screens],
          "the page does not show every screen in order")
    for s in screens:
        sizes = wait_for(lambda: driver.execute_script(
            "const i = document.querySelector('#ekran' + arguments[0] + ' img');"
            "return i.complete && i.naturalWidth ? [i.naturalWidth, i.naturalHeight] : null;", s["index"]),
            f"the picture of screen {s['index']}")
        check(sizes == [SCREEN_W, SCREEN_H], f"screen {s['index']}: its picture is {sizes}, not 480 x 320")
        check(len(driver.find_elements(By.CSS_SELECTOR, f"#ekran{s['index']} [data-object]"))
              >= len(s["objects"]), f"screen {s['index']}: an object has no element")

    # A click on an object with a box of its own: the panel shows its fields
    # as vxc-dump --json gives them.
    area = driver.find_elements(By.CSS_SELECTOR, ".area:not([data-target])")
    check(area, "no object has an area on the pictures")
    area = area[0]
    screen, index = int(area.get_attribute("data-screen")), int(area.get_attribute("data-object"))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", area)
    area.click()
    obj = dump["screens"][screen]["objects"][index]
    check(panel_fields(driver) == [[f["key"], f["text"]] for f in obj["fields"]],
          f"screen {screen}, object {index}: the panel does not show the fields of vxc-dump --json")
    shown = json.loads(driver.find_element(By.CSS_SELECTOR, "#object pre").text)
    check(shown == obj, f"screen {screen}, object {index}: the panel's JSON is not vxc-dump's")
    check("selected" in area.get_attribute("class").split(), "the clicked area is not marked")

    # A click on an object that changes screens lands on its target. An area
    # on a picture is preferred; an object with no box of its own (a title
    # bar icon) is clicked in the list under its picture.
    leads = [e for e in driver.find_elements(By.CSS_SELECTOR, "[data-target][href]")
             if e.get_attribute("data-target") != e.get_attribute("data-screen")]
    check(leads, "no object leads to another screen")
    leads.sort(key=lambda e: "area" not in e.get_attribute("class").split())
    link = leads[0]
    target = int(link.get_attribute("data-target"))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", link)
    link.click()
    wait_for(lambda: driver.execute_script("return location.hash") == f"#ekran{target}", f"the jump to screen {target}")
    section = driver.find_element(By.ID, f"ekran{target}")
    wait_for(lambda: "current" in section.get_attribute("class").split(), f"screen {target} marked current")
    check(len(driver.find_elements(By.CSS_SELECTOR, "section.screen.current")) == 1, "more than one screen is current")
    top, height = driver.execute_script(
        "return [arguments[0].getBoundingClientRect().top, window.innerHeight];", section)
    check(-2 < top < height / 2, f"screen {target} is not scrolled to (its top at {top})")
    check(driver.find_element(By.ID, "object").get_attribute("data-object") == link.get_attribute("data-object"),
          "the panel does not show the object that changed screens")


def session(build, demo, work, browser):
    run([os.path.join(build, "vxc-preview")], demo)
    dump = json.loads(run([os.path.join(build, "vxc-dump"), "--json"], demo))
    with browser() as driver:
        check_page(driver, os.path.join(demo, "preview", "index.html"), dump)


if __name__ == "__main__":
    sys.exit(main("vxc-browser-", session, "the page, its screenshot and the driver's log"))
