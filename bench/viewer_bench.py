#!/usr/bin/python3
# The replay viewer in headless chromium: the seek pass (a jump to the last
# frame of the long busy replay from its last frame, so the run starts over
# in a fresh instance and runs every frame undrawn), and the browser's share
# of one core while the viewer plays at 1x, over its idle share with the
# play paused.  viewer_bench.py SITE REPLAY_URL
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
SITE, REPLAY = sys.argv[1:3]
import urllib.parse  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

from browser import start_browser  # noqa: E402


def descendants(pid):
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += children.get(p, [])
    return out


def cpu_seconds(pids):
    total = 0
    for p in pids:
        try:
            with open(f'/proc/{p}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / os.sysconf('SC_CLK_TCK')


def share(browser, pids, seconds):
    a, t0 = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pids) - a) / (time.monotonic() - t0)


with tempfile.TemporaryDirectory(prefix='vx-viewer-bench-') as temp:
    browser = start_browser(os.path.join(temp, 'profile'))
    try:
        browser.get(SITE + '/watch.html?replay=' + urllib.parse.quote(REPLAY, safe='') + '&frame=1')
        WebDriverWait(browser, 60).until(
            lambda b: b.find_element(By.TAG_NAME, 'body').get_attribute('data-state'))
        total = browser.execute_script('return vxViewer.total();')
        seek = ('const done = arguments[arguments.length - 1]; const t = performance.now();'
                f'vxViewer.seek({total}).then(() => done(performance.now() - t));')
        browser.execute_async_script(seek)  # to the end once
        times = sorted(browser.execute_async_script(seek) for _ in range(5))
        ms = times[len(times) // 2]
        print(f'BENCH viewer: seek to the last frame of long-busy.rpy ({total} frames, run again '
              f'undrawn) | {ms:.0f} ms | goal: under 1000 ms')
        print(f'BENCH viewer: seek pass, frames run undrawn | {total / ms * 1000:.0f} frames/s '
              f'| goal: at least 23000 frames/s')
        pids = descendants(browser.service.process.pid)
        browser.execute_async_script(
            'const done = arguments[arguments.length - 1]; vxViewer.seek(1).then(done);')
        idle = share(browser, pids, 3)
        browser.find_element(By.TAG_NAME, 'body').send_keys(' ')
        playing = share(browser, pids, 5)
        moved = browser.execute_script('return vxViewer.frame();')
        print(f'BENCH viewer: headless chromium playing at 1x ({moved} frames in 5 s), over idle '
              f'| {(playing - idle) * 100:.0f} % of a core | goal: at most 50 % of a core')
    finally:
        browser.quit()
