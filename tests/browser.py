"""What the browser tests of the tools' pages share: headless Chromium
through chromedriver and Selenium (Debian packages), started on 127.0.0.1
with a free port, bounded in time and always stopped, everything it keeps
inside the test's temporary folder; and the frame of a test run on a
compiled copy of examples/demo.

Without Chromium, chromedriver or Selenium a test is skipped (exit status
77), except on CI (CI set), where scripts/install-test-deps.sh has installed
them and a skip would hide that. The temporary folder is kept (and named)
when the test fails or VXC_KEEP_TEMP is set.
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCREEN_W, SCREEN_H = 480, 320


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def missing(what):
    print(f"browser_test: {what} (scripts/install-test-deps.sh installs "
          "chromium chromium-driver python3-selenium)", file=sys.stderr)
    return 1 if os.environ.get("CI") else SKIP


def run(args, cwd):
    r = subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    check(r.returncode == 0, f"{' '.join(args)} ended with {r.returncode}:\n{r.stdout}{r.stderr}")
    return r.stdout


def wait_for(condition, what, seconds=10):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def start_browser(work, webdriver, Service):
    # Everything the browser keeps (profile, cache, crash reports, the
    # driver's log) stays in the test's folder.
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--window-size=1400,1000",
                "--no-proxy-server",
                f"--user-data-dir={os.path.join(home, 'profile')}",
                f"--crash-dumps-dir={os.path.join(home, 'crashes')}"):
        options.add_argument(arg)
    log = os.path.join(work, "chromedriver.log")
    try:
        service = Service(executable_path=shutil.which("chromedriver"), port=0, log_output=log, env=env)
    except TypeError:  # Selenium before 4.10
        service = Service(executable_path=shutil.which("chromedriver"), port=0, log_path=log, env=env)
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    return driver, service


def main(prefix, session, kept):
    """Runs `session(build, demo, work, browser)` on a copy of examples/demo
    compiled by the built vxc in a new temporary folder `work`; `browser()`
    is a context that gives a started driver, and on leaving saves a
    screenshot of the page (work/page.png) and stops the browser. `kept`
    names what the folder holds for a failed run. Command line: BUILD_DIR
    SOURCE_DIR. Returns the exit status."""
    if len(sys.argv) != 3:
        print("usage: browser_test.py BUILD_DIR SOURCE_DIR", file=sys.stderr)
        return 2
    build, source = (os.path.abspath(a) for a in sys.argv[1:])
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        return missing("Selenium for Python is not installed")
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        return missing("chromium or chromedriver is not installed")

    work = tempfile.mkdtemp(prefix=prefix)

    @contextlib.contextmanager
    def browser():
        driver, service = start_browser(work, webdriver, Service)
        try:
            try:
                yield driver
            finally:
                driver.save_screenshot(os.path.join(work, "page.png"))
        finally:
            driver.quit()
            service.stop()

    ok = False
    try:
        demo = os.path.join(work, "demo")
        shutil.copytree(os.path.join(source, "examples", "demo"), demo)
        run([os.path.join(build, "vxc")], demo)
        session(build, demo, work, browser)
        ok = True
        print("browser_test: passed")
        return 0
    except (Failure, subprocess.SubprocessError) as e:
        print(f"browser_test: {e}", file=sys.stderr)
        return 1
    finally:
        if ok and not os.environ.get("VXC_KEEP_TEMP"):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"browser_test: {kept} are in {work}", file=sys.stderr)
