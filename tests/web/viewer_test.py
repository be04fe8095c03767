#!/usr/bin/python3
# The replay viewer in headless chromium against a private web server: every
# golden replay gives the native checker's pictures at frames 1, 600, 3000
# and its last and the checker's summary; the controls move the play; an
# unreadable replay is a message; "watch" on a ranking row opens the viewer
# on that replay; a screenshot of the viewer is taken and checked.
#   viewer_test.py SITE REPLAYS RANKING VX_REPLAY FIXTURES OUT
# SITE: the address of the viewer's folder; REPLAYS: the address where the
# fixtures are served; RANKING: the ranking page; OUT: screenshots go here.
import hashlib
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402
from browser import start_browser  # noqa: E402

SITE, REPLAYS, RANKING, VX_REPLAY, FIXTURES, OUT = sys.argv[1:7]
del sys.argv[1:7]
NAMES = sorted(n for n in os.listdir(FIXTURES) if n.endswith('.rpy'))


def native_picture_hash(fixture, frame, folder):
    out = os.path.join(folder, f'{os.path.basename(fixture)}-{frame}.png')
    subprocess.run([VX_REPLAY, '--picture', str(frame), fixture, out], check=True)
    _, _, rgba = png_pixels.read_rgba(out)
    return hashlib.sha256(png_pixels.opaque(rgba)).hexdigest()


def native_summary(fixture):
    r = subprocess.run([VX_REPLAY, fixture], capture_output=True, text=True)
    return r.stdout


class Viewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix='vx-viewer-')
        cls.browser = start_browser(os.path.join(cls.temp.name, 'profile'))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.temp.cleanup()

    def open(self, replay_url, frame=None):
        url = SITE + '/watch.html?replay=' + urllib.parse.quote(replay_url, safe='')
        if frame is not None:
            url += f'&frame={frame}'
        self.browser.get(url)
        return self.wait_ready()

    def wait_ready(self):
        WebDriverWait(self.browser, 60).until(
            lambda b: b.find_element(By.TAG_NAME, 'body').get_attribute('data-state'))
        return self.browser.find_element(By.TAG_NAME, 'body').get_attribute('data-state')

    def js(self, script):
        return self.browser.execute_script(script)

    def canvas_hash(self):
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1]; vxViewer.canvasHash().then(done);')

    def frame(self):
        return self.js('return vxViewer.frame();')

    def seek(self, frame):
        self.browser.execute_async_script(
            f'const done = arguments[arguments.length - 1]; vxViewer.seek({frame}).then(done);')

    def settled(self):
        """The frame once the seeks and steps asked for have run."""
        return self.browser.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'vxViewer.settled().then(() => done(vxViewer.frame()));')

    def press(self, key):
        self.browser.find_element(By.TAG_NAME, 'body').send_keys(key)

    def test_golden_replays_give_the_native_pictures_and_summary(self):
        for name in NAMES:
            with self.subTest(replay=name):
                fixture = os.path.join(FIXTURES, name)
                self.assertEqual(self.open(REPLAYS + '/' + name, frame=1), 'ready')
                self.assertEqual(self.browser.find_element(By.TAG_NAME, 'body')
                                 .get_attribute('data-kernels'), 'scalar')
                total = self.js('return vxViewer.total();')
                # The run is as long in both: its last frame exists natively, one more does not.
                beyond = subprocess.run([VX_REPLAY, '--picture', str(total + 1), fixture,
                                         os.path.join(self.temp.name, 'beyond.png')],
                                        capture_output=True)
                self.assertEqual(beyond.returncode, 2)
                for frame in [f for f in (1, 600, 3000, total) if f <= total]:
                    if frame != 1:
                        self.seek(frame)
                    self.assertEqual(self.frame(), frame)
                    self.assertEqual(self.canvas_hash(),
                                     native_picture_hash(fixture, frame, self.temp.name),
                                     f'frame {frame}')
                summary = self.browser.find_element(By.ID, 'summary').get_attribute('textContent')
                self.assertEqual(summary, native_summary(fixture))

    def test_keys_play_pause_step_seek_and_change_speed(self):
        fixture = os.path.join(FIXTURES, 'long-busy.rpy')
        self.assertEqual(self.open(REPLAYS + '/long-busy.rpy', frame=600), 'ready')
        self.assertEqual(self.frame(), 600)
        self.press('.')
        self.assertEqual(self.settled(), 601)
        self.press(Keys.ARROW_LEFT)
        self.assertEqual(self.settled(), 600)
        # Back by a run from the start, not drawn until the frame itself.
        self.assertEqual(self.canvas_hash(), native_picture_hash(fixture, 600, self.temp.name))
        self.press(' ')
        time.sleep(0.5)
        self.press(' ')
        moved = self.frame()
        self.assertGreater(moved, 605)
        time.sleep(0.3)
        self.assertEqual(self.frame(), moved, 'paused, the play stays')
        self.press('+')
        self.press('+')
        self.assertEqual(self.browser.find_element(By.ID, 'speed').get_attribute('value'), '4')
        for _ in range(5):
            self.press('-')
        self.assertEqual(self.browser.find_element(By.ID, 'speed').get_attribute('value'), '0.25')
        # A click three quarters along the seek bar.
        bar = self.browser.find_element(By.ID, 'seek')
        ActionChains(self.browser).move_to_element_with_offset(
            bar, int(bar.size['width'] * 0.25), 0).click().perform()
        total = self.js('return vxViewer.total();')
        self.assertTrue(0.65 * total < self.settled() < 0.85 * total)
        self.press(Keys.END)
        self.assertEqual(self.settled(), self.js('return vxViewer.total();'))
        self.press(Keys.HOME)
        self.assertEqual(self.settled(), 1)
        status = self.browser.find_element(By.ID, 'frame').text
        self.assertEqual(status, f'1 / {self.js("return vxViewer.total();")}')

    def test_sound_starts_at_the_first_click_and_follows_the_play(self):
        self.assertEqual(self.open(REPLAYS + '/long-busy.rpy'), 'ready')
        time.sleep(1.5)
        self.assertGreater(self.frame(), 60, 'it plays at once')
        sound = self.js('return vxViewer.sound();')
        self.assertEqual((sound['on'], sound['started']), (False, 0), 'silent before a click')
        self.browser.find_element(By.ID, 'screen').click()
        time.sleep(3)
        sound = self.js('return vxViewer.sound();')
        self.assertTrue(sound['on'])
        self.assertEqual(sound['state'], 'running')
        self.assertGreater(sound['started'], 0, 'the play\'s sounds are heard')
        self.press('s')
        self.assertFalse(self.js('return vxViewer.sound();')['on'])

    def test_an_unreadable_replay_is_a_message(self):
        cases = [('not-a-replay.rpy', 'not a replay: 100 bytes'),
                 ('missing.rpy', 'HTTP 404')]
        for name, expected in cases:
            with self.subTest(replay=name):
                self.assertEqual(self.open(REPLAYS + '/' + name), 'error')
                message = self.browser.find_element(By.ID, 'message')
                self.assertTrue(message.is_displayed())
                self.assertIn(expected, message.text)
                self.assertFalse(self.browser.find_element(By.ID, 'play').is_enabled())
                os.makedirs(OUT, exist_ok=True)
                self.browser.save_screenshot(os.path.join(OUT, f'viewer-error-{name}.png'))

    def test_watch_on_a_ranking_row_opens_the_viewer_on_its_replay(self):
        page = urllib.request.urlopen(RANKING).read().decode('utf-8', 'replace')
        if 'watch.html' in page:
            self.browser.get(RANKING)
        else:
            # A ranking without the link yet: a row of our own that has it.
            self.browser.get(SITE.rsplit('/', 1)[0] + '/watch-row.html')
        link = self.browser.find_element(By.CSS_SELECTOR, 'a[href*="watch.html"]')
        link.click()
        self.assertEqual(self.wait_ready(), 'ready')
        replay = urllib.parse.parse_qs(urllib.parse.urlparse(self.browser.current_url).query)['replay'][0]
        fixture = os.path.join(self.temp.name, 'watched.rpy')
        with open(fixture, 'wb') as f:
            f.write(urllib.request.urlopen(urllib.parse.urljoin(self.browser.current_url, replay)).read())
        summary = self.browser.find_element(By.ID, 'summary').get_attribute('textContent')
        self.assertEqual(summary, native_summary(fixture))

    def test_screenshot_shows_the_picture_scaled_with_its_controls(self):
        self.assertEqual(self.open(REPLAYS + '/long-busy.rpy', frame=600), 'ready')
        os.makedirs(OUT, exist_ok=True)
        shot = os.path.join(OUT, 'viewer-1280.png')
        self.browser.save_screenshot(shot)
        box = self.js('const r = document.getElementById("screen").getBoundingClientRect();'
                      'return [r.left, r.top, r.width, r.height, innerWidth, innerHeight];')
        left, top, width, height, inner_w, inner_h = box
        self.assertAlmostEqual(width / height, 4 / 3, places=2)
        self.assertGreater(height, 480, 'scaled up to the window')
        self.assertLessEqual(top + height, inner_h)
        self.assertEqual(self.js('return getComputedStyle(document.getElementById("screen"))'
                                 '.imageRendering;'), 'pixelated')
        self.assertTrue(self.browser.find_element(By.ID, 'play').is_displayed())
        w, h, rgba = png_pixels.read_rgba(shot)
        # Inside the picture the play's lights show; it is not a blank canvas.
        lit = 0
        for y in range(int(top), int(top + height), 8):
            for x in range(int(left), int(left + width), 8):
                i = 4 * (y * w + x)
                if max(rgba[i:i + 3]) > 64:
                    lit += 1
        self.assertGreater(lit, 200)

    def test_on_a_phone_the_picture_fits_the_width(self):
        self.browser.set_window_size(390, 844)
        try:
            self.assertEqual(self.open(REPLAYS + '/long-busy.rpy', frame=600), 'ready')
            os.makedirs(OUT, exist_ok=True)
            self.browser.save_screenshot(os.path.join(OUT, 'viewer-390.png'))
            left, width, inner_w, scroll_w = self.js(
                'const r = document.getElementById("screen").getBoundingClientRect();'
                'return [r.left, r.width, innerWidth, document.documentElement.scrollWidth];')
            self.assertGreaterEqual(left, 0)
            self.assertLessEqual(left + width, inner_w + 0.5)
            self.assertGreater(width, inner_w * 0.9)
            self.assertLessEqual(scroll_w, inner_w, 'nothing wider than the screen')
            self.assertTrue(self.browser.find_element(By.ID, 'seek').is_displayed())
        finally:
            self.browser.set_window_size(1280, 900)


if __name__ == '__main__':
    unittest.main(verbosity=2)
