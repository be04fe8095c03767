# Headless chromium for the viewer's tests and benchmark, started as every
# browser run here is: a fresh profile, no network of its own, no sandbox
# only when running as root.
import os

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def start_browser(profile, size='1280,900'):
    options = webdriver.ChromeOptions()
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', f'--user-data-dir={profile}', f'--window-size={size}'):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.binary_location = '/usr/bin/chromium'
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
