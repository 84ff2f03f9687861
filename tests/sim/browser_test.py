#!/usr/bin/env python3
"""vxc-sim's page in a real browser (headless Chromium through chromedriver
and Selenium, all Debian packages).

A copy of examples/demo is compiled by the built vxc in a temporary folder
of the test's own and run by `vxc-sim --simulate --port 0` (on 127.0.0.1,
the port it picks read from its first line). The page is opened: the
screen's picture must load at 480 x 320; a value typed into the simulated
memory's side table must show in the table and change the picture; a click
on a key that changes screens must change the screen shown; a value entered
into the password object must reach the panel. SIGTERM must end
vxc-sim with status 0. A screenshot of the page is saved in the temporary
folder, which is kept (and named) when the test fails or VXC_KEEP_TEMP is
set.

vxc-sim and chromedriver are bounded in time and always stopped. Without
Chromium, chromedriver or Selenium the test is skipped (exit status 77),
except on CI (CI set), where scripts/install-test-deps.sh has installed them
and a skip would hide that.

    tests/sim/browser_test.py BUILD_DIR SOURCE_DIR
"""
import os
import select
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from browser import SCREEN_H, SCREEN_W, Failure, check, main, wait_for  # noqa: E402


def start_sim(binary, demo, work):
    """vxc-sim --simulate on a free port of 127.0.0.1; its URL."""
    err = open(os.path.join(work, "vxc-sim.err"), "w")
    proc = subprocess.Popen([binary, "--simulate", "--port", "0"], cwd=demo, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=err, text=True)
    err.close()
    ready, _, _ = select.select([proc.stdout], [], [], 20)
    line = proc.stdout.readline() if ready else ""
    at = line.find("http://127.0.0.1:")
    if at < 0:
        stop_sim(proc)
        raise Failure(f"vxc-sim did not say where it serves: {line!r}")
    return proc, line[at:].split()[0].rstrip(";")


def stop_sim(proc):
    """SIGTERM, then at most 10 s; the exit status."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        return proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


# The picture as drawn in the page: a hash of its pixels, with its version.
PICTURE = """
const i = document.getElementById('screen');
if (!i.complete || !i.naturalWidth) return null;
const c = document.createElement('canvas');
c.width = i.naturalWidth; c.height = i.naturalHeight;
const g = c.getContext('2d');
g.drawImage(i, 0, 0);
const px = g.getImageData(0, 0, c.width, c.height).data;
let h = 0;
for (let k = 0; k < px.length; k += 1) h = (h * 31 + px[k]) >>> 0;
return [i.naturalWidth, i.naturalHeight, Number(i.dataset.version), h];
"""


def check_page(driver, url):
    By = __import__("selenium.webdriver.common.by", fromlist=["By"]).By
    Keys = __import__("selenium.webdriver.common.keys", fromlist=["Keys"]).Keys
    driver.get(url)
    wait_for(lambda: driver.execute_script("return document.getElementById('panel').dataset.ready === '1'"),
             "the page's first state")
    check("Simulated" in driver.find_element(By.ID, "banner").text, "the banner does not say the controllers are simulated")

    # The screen's picture, at the screen's size.
    first = wait_for(lambda: driver.execute_script(PICTURE), "the screen's picture")
    check(first[:2] == [SCREEN_W, SCREEN_H], f"the picture is {first[:2]}, not 480 x 320")

    # A value typed into the side table: shown there, and drawn. Every row
    # is tried with 1 until one changes the picture (a flag that shows an
    # object, a register that a field shows).
    rows = driver.find_elements(By.CSS_SELECTOR, "#memory tbody tr")
    check(rows, "the simulated memory's table is empty")
    changed = False
    for k in range(len(rows)):
        row = driver.find_elements(By.CSS_SELECTOR, "#memory tbody tr")[k]
        before = driver.execute_script(PICTURE)
        field = row.find_element(By.CSS_SELECTOR, "input")
        field.clear()
        field.send_keys("1", Keys.ENTER)
        wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, "#memory tbody tr")[k]
                 .find_elements(By.CSS_SELECTOR, "td")[2].text == "1", f"row {k} of the table to show 1")
        try:
            after = wait_for(lambda: (lambda p: p if p and p[2] > before[2] and p[3] != before[3] else None)(
                driver.execute_script(PICTURE)), "a new picture", seconds=3)
        except Failure:
            continue
        check(after[:2] == [SCREEN_W, SCREEN_H], "the new picture is not 480 x 320")
        changed = True
        break
    check(changed, "no value set in the side table changed the picture")

    # A click on a key or action area that changes screens.
    screen = int(driver.find_element(By.ID, "pic").get_attribute("data-screen"))
    areas = [a for a in driver.find_elements(By.CSS_SELECTOR, "#pic .area[data-target]")
             if int(a.get_attribute("data-target")) != screen]
    check(areas, f"screen {screen} has no area that changes screens")
    target = int(areas[0].get_attribute("data-target"))
    areas[0].click()
    wait_for(lambda: driver.find_element(By.ID, "pic").get_attribute("data-screen") == str(target),
             f"the change to screen {target}")
    wait_for(lambda: driver.find_element(By.ID, "screen-no").text == str(target), "the screen's number")
    shown = wait_for(lambda: (lambda p: p if p and p[3] != first[3] else None)(driver.execute_script(PICTURE)),
                     f"the picture of screen {target}")
    check(shown[:2] == [SCREEN_W, SCREEN_H], "the new screen's picture is not 480 x 320")
    check(driver.find_element(By.ID, "outcome").get_attribute("data-ok") == "1", "the touch's outcome is not shown")

    # A click on an object that takes a value (the demo's screen 1 has the
    # password object) opens the input; the value entered reaches the panel,
    # which says what it made of it (PASS2=2222 in the demo's projekt.txt).
    edits = driver.find_elements(By.CSS_SELECTOR, "#pic .area.edit")
    check(edits, f"screen {target} has no object that takes a value")
    edits[0].click()
    field = wait_for(lambda: (lambda e: e if e.is_displayed() else None)(driver.find_element(By.ID, "editor-value")),
                     "the input for the value")
    field.send_keys("2222", Keys.ENTER)
    wait_for(lambda: "password 2" in driver.find_element(By.ID, "outcome").text, "the panel's answer to the value")
    check(not driver.find_element(By.ID, "editor").is_displayed(), "the input stays open after the value")


def session(build, demo, work, browser):
    sim, url = start_sim(os.path.join(build, "vxc-sim"), demo, work)
    status = None
    try:
        with browser() as driver:
            check_page(driver, url)
    finally:
        status = stop_sim(sim)
    check(status == 0, f"vxc-sim ended with {status} on SIGTERM, not 0")


if __name__ == "__main__":
    sys.exit(main("vxc-sim-browser-", session,
                  "the page, its screenshot, the driver's and vxc-sim's logs"))
