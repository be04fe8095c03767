#!/usr/bin/python3
"""The ranking page in headless chromium, as a player sees it at 1280, 390 and 360
pixels: nothing wider than the window, the submitter's row in view, a
199-byte name wrapped inside its cell, Japanese names drawn with Japanese
glyphs, the paging and the search's way back, and a proven row's "watch"
and download links leading to its replay. Screenshots go to OUT.

usage: page_browser_test.py BASE SUBMIT_QUERY REPLAY OUT
  BASE          the ranking program's address behind the web server
  SUBMIT_QUERY  the tool's query for the player's entry (rank 151 of 256)
  REPLAY        the replay that proves the entry named "fan"
"""
import os
import shutil
import sys
import tempfile
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

BASE, SUBMIT_QUERY, REPLAY, OUT = sys.argv[1:5]
LONG_NAME = "W" * 199
JAPANESE = ["山田はなこ", "田中はなこ"]
PLAYER_RANK = 151
WIDTHS = [(1280, 900, False), (390, 844, True), (360, 640, True)]
SLACK = 1  # px: a rectangle's edges may fall between pixels

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--hide-scrollbars"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def navigate(driver, action):
    """Runs an action that loads a new page and waits until that page is there."""
    old = driver.find_element(By.TAG_NAME, "html")
    action()
    WebDriverWait(driver, 30).until(expected_conditions.staleness_of(old))
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.readyState") == "complete")


def js(driver, script, *args):
    return driver.execute_script(script, *args)


def rect(driver, element):
    return js(driver, "const r = arguments[0].getBoundingClientRect();"
                      "return {top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height};",
              element)


def fits_width(driver, where):
    inner = js(driver, "return innerWidth")
    scroll = js(driver, "return document.scrollingElement.scrollWidth")
    check(scroll <= inner, f"{where}: the page is {scroll} px wide in a {inner} px window")


def name_cell(driver, name):
    for cell in driver.find_elements(By.CSS_SELECTOR, "td.name"):
        if cell.text == name:
            return cell
    return None


def platform_fonts(driver, selector):
    """The fonts chromium drew the element's text with, and their glyphs."""
    root = driver.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
    node = driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
    return driver.execute_cdp_cmd("CSS.getPlatformFontsForNode", {"nodeId": node})["fonts"]


def check_first_page(driver, width, where):
    driver.get(BASE)
    check(js(driver, "return innerWidth") == width,
          f"{where}: the layout is {js(driver, 'return innerWidth')} px wide, not the device's {width}")
    fits_width(driver, where)
    title = driver.find_element(By.CSS_SELECTOR, "h1 img")
    check(js(driver, "return arguments[0].naturalWidth", title) == 640, f"{where}: the title picture is missing")
    check(rect(driver, title)["right"] <= width + SLACK, f"{where}: the title picture is wider than the window")
    driver.save_screenshot(os.path.join(OUT, f"page-{width}.png"))

    # The 199-byte name wraps inside its own cell, many lines high.
    long_cell = name_cell(driver, LONG_NAME)
    plain_cell = name_cell(driver, "p250")
    check(long_cell is not None and plain_cell is not None, f"{where}: rows missing")
    if long_cell and plain_cell:
        box, line = rect(driver, long_cell), rect(driver, plain_cell)
        check(box["right"] <= width + SLACK and box["left"] >= -SLACK, f"{where}: the long name leaves the window {box}")
        check(js(driver, "return arguments[0].scrollWidth <= arguments[0].clientWidth", long_cell),
              f"{where}: the long name overflows its cell")
        check(box["height"] >= 2.5 * line["height"], f"{where}: the long name is not wrapped ({box}, one line {line})")

    # Japanese names are drawn with a font that has their glyphs, and two
    # different names look different (missing glyphs draw the same boxes).
    shots = []
    driver.execute_cdp_cmd("DOM.enable", {})
    driver.execute_cdp_cmd("CSS.enable", {})
    for name in JAPANESE:
        cell = name_cell(driver, name)
        check(cell is not None, f"{where}: no row for {name}")
        if not cell:
            continue
        index = [c.text for c in driver.find_elements(By.CSS_SELECTOR, "td.name")].index(name)
        fonts = platform_fonts(driver, f"tr:nth-child({index + 2}) td.name")
        japanese = [f for f in fonts if "DejaVu" not in f["familyName"]]
        check(sum(f["glyphCount"] for f in japanese) == len(name),
              f"{where}: {name} drawn with {fonts}")
        print(f"{where}: {name} drawn with", ", ".join(f"{f['familyName']} ({f['glyphCount']})" for f in fonts))
        shots.append(cell.screenshot_as_png)
    check(len(shots) == 2 and shots[0] != shots[1], f"{where}: the Japanese names look alike")


def check_submission(driver, width, height, where):
    driver.get(BASE + "?" + SUBMIT_QUERY)
    fits_width(driver, where + " after the submission")
    marks = driver.find_elements(By.CSS_SELECTOR, "tr#you")
    check(len(marks) == 1, f"{where}: {len(marks)} marked rows")
    if marks:
        box = rect(driver, marks[0])
        check(box["top"] >= -SLACK and box["bottom"] <= height + SLACK, f"{where}: the marked row is out of view at {box}")
    you = driver.find_element(By.CSS_SELECTOR, "p.you").text
    check(you.startswith(f"your entry: rank {PLAYER_RANK}"), f"{where}: says {you!r}")
    page_link = driver.find_element(By.CSS_SELECTOR, "a.yourpage")
    check(page_link.get_attribute("href").endswith("vx_ranking.cgi?page=2"), f"{where}: its page is {page_link.get_attribute('href')}")
    driver.save_screenshot(os.path.join(OUT, f"submitted-{width}.png"))
    # The row's anchor brings its place in the list into view.
    driver.find_element(By.CSS_SELECTOR, "a[href='#you']").click()
    WebDriverWait(driver, 5).until(lambda d: d.execute_script("return location.hash") == "#you")
    box = rect(driver, driver.find_element(By.CSS_SELECTOR, "tr#you"))
    check(box["top"] >= -SLACK and box["bottom"] <= height + SLACK, f"{where}: after 'to your row' the row is at {box}")


def check_paging(driver, where):
    driver.get(BASE + "?page=2")
    fits_width(driver, where + " page 2")
    bar = driver.find_element(By.CSS_SELECTOR, "nav.pages")
    check(bar.find_element(By.CSS_SELECTOR, "a.first").get_attribute("href").endswith("vx_ranking.cgi"),
          f"{where}: first page link")
    check(bar.find_element(By.CSS_SELECTOR, "a[rel=prev]").get_attribute("href").endswith("vx_ranking.cgi"),
          f"{where}: previous page link")
    # The last page and the count come with the list's size, when the
    # server gives it; next always leads on.
    last = bar.find_elements(By.CSS_SELECTOR, "a.last")
    check(bool(last) == (" of " in bar.text), f"{where}: last page link without the count: {bar.text!r}")
    navigate(driver, (last[0] if last else bar.find_element(By.CSS_SELECTOR, "a[rel=next]")).click)
    bar = driver.find_element(By.CSS_SELECTOR, "nav.pages")
    check("page 3" in bar.text and not bar.find_elements(By.CSS_SELECTOR, "a[rel=next]"),
          f"{where}: the last page says {bar.text!r}")
    check(len(driver.find_elements(By.CSS_SELECTOR, "tr td.name")) == 56, f"{where}: the last page's rows")
    js(driver, "window.scrollTo(0, document.scrollingElement.scrollHeight)")
    driver.save_screenshot(os.path.join(OUT, f"last-page-{where.split()[0]}.png"))


def check_search(driver, where):
    driver.get(BASE)
    box = driver.find_element(By.NAME, "search")
    box.send_keys("はなこ")  # three characters: the search index is of trigrams
    navigate(driver, box.submit)
    fits_width(driver, where + " search")
    names = [c.text for c in driver.find_elements(By.CSS_SELECTOR, "td.name")]
    check(sorted(names) == sorted(JAPANESE), f"{where}: the search shows {names}")
    driver.save_screenshot(os.path.join(OUT, f"search-{where.split()[0]}.png"))
    line = driver.find_element(By.CSS_SELECTOR, "p.list").text
    check("names hold" in line or "names holding" in line, f"{where}: the hit line says {line!r}")
    navigate(driver, driver.find_element(By.CSS_SELECTOR, "a.clear").click)
    check(len(driver.find_elements(By.CSS_SELECTOR, "td.name")) == 100, f"{where}: the cleared search")
    check(driver.find_element(By.NAME, "search").get_attribute("value") == "", f"{where}: the search box kept its text")


def check_upload_and_watch(driver, where):
    driver.get(BASE)
    form = driver.find_element(By.CSS_SELECTOR, "form[enctype='multipart/form-data']")
    form.find_element(By.NAME, "name").send_keys("fan")
    form.find_element(By.NAME, "replay").send_keys(REPLAY)
    navigate(driver, form.submit)
    check(driver.find_elements(By.CSS_SELECTOR, "table"), f"{where}: the upload was answered {driver.page_source[:300]!r}")
    driver.get(BASE + "?proven=1")
    cell = name_cell(driver, "fan")
    check(cell is not None, f"{where}: fan is not on the proven list")
    if not cell:
        return
    row = cell.find_element(By.XPATH, "..")
    download = row.find_element(By.CSS_SELECTOR, "a.proven")
    watch = row.find_element(By.CSS_SELECTOR, "a.watch")
    check(download.get_attribute("download") == "fan-00000513863.rpy", f"{where}: download named {download.get_attribute('download')!r}")
    with open(REPLAY, "rb") as f:
        golden = f.read()
    with urllib.request.urlopen(download.get_attribute("href")) as r:
        check(r.read() == golden, f"{where}: the download is not the replay")
    # "watch" opens the viewer beside the page on that replay's address,
    # which is taken relative to the viewer.
    viewer = urllib.parse.urlsplit(watch.get_attribute("href"))
    check(viewer.path == urllib.parse.urlsplit(BASE).path.replace("vx_ranking.cgi", "watch.html"),
          f"{where}: watch leads to {viewer.path}")
    replay = urllib.parse.parse_qs(viewer.query).get("replay", [""])[0]
    with urllib.request.urlopen(urllib.parse.urljoin(watch.get_attribute("href"), replay)) as r:
        check(r.read() == golden, f"{where}: the viewer's replay address gives other bytes")


def main():
    os.makedirs(OUT, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="vx-page-chromium.")
    driver = start_browser(profile)
    try:
        check_upload_and_watch(driver, "upload")
        for width, height, mobile in WIDTHS:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            where = f"{width} px"
            check_first_page(driver, width, where)
            check_submission(driver, width, height, where)
            check_paging(driver, where)
            check_search(driver, where)
            driver.get(BASE + "?proven=1")
            fits_width(driver, where + " proven list")
            driver.save_screenshot(os.path.join(OUT, f"proven-{width}.png"))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks failed", file=sys.stderr)
        return 1
    print("ranking page in the browser: ok; screenshots in", OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
