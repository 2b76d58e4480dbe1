#!/usr/bin/env python3
"""Draws the application's icons and images as small SVG files.

Every drawing is a 24 x 24 line figure in one colour (the touch panels' plan pictures fill
their face with the other theme's colour). The themed copies differ only in that colour
(light strokes on the dark theme, dark strokes on the light theme); the mode and state
variants under icons/ are shared by both themes and use colours that read on either ground.
Run from this folder after changing a drawing; the output is committed.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

THEME_INK = {"dark": "#fcfcfc", "light": "#0f0f0f"}
ACTIVE = "#0080ff"
DISABLED = "#8a8a8a"
ACTIVE_DISABLED = "#2c6899"

# Figures: SVG elements with {c} for the ink. Strokes are 2 wide, round capped.
L = '<path d="{d}"/>'


def p(d):
    return L.replace("{d}", d)


def circle(cx, cy, r, fill=False):
    if fill:
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{{c}}" stroke="none"/>'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}"/>'


def rect(x, y, w, h, r=0, fill=False, ground=False):
    extra = ' fill="{c}" stroke="none"' if fill else ' fill="{g}"' if ground else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}"{extra}/>'


def text(x, y, t, size=9):
    return (f'<text x="{x}" y="{y}" font-family="Noto Sans" font-size="{size}" font-weight="bold" '
            f'text-anchor="middle" fill="{{c}}" stroke="none">{t}</text>')


PLAY = "M8 5 L19 12 L8 19 Z"
BELL = p("M6 17 V11 a6 6 0 0 1 12 0 V17 Z") + p("M4 17 H20") + p("M10 20 h4")
GEAR = circle(12, 12, 3) + p(
    "M12 2 v3 M12 19 v3 M2 12 h3 M19 12 h3 M4.9 4.9 l2.1 2.1 M17 17 l2.1 2.1 M4.9 19.1 l2.1 -2.1 M17 7 l2.1 -2.1"
) + circle(12, 12, 7)
UPLOAD = p("M12 15 V4 M7 9 l5 -5 l5 5") + p("M4 15 v5 h16 v-5")
FIXTURE = p("M8 4 h8 l2 9 H6 Z") + p("M9 17 l-2 4 M12 17 v4 M15 17 l2 4")
CALENDAR = rect(3, 5, 18, 16, 2) + p("M3 10 H21 M8 3 v4 M16 3 v4")
CLOUD = p("M7 18 h10 a4 4 0 0 0 0 -8 a6 6 0 0 0 -11 -1 a4.5 4.5 0 0 0 1 9 Z")

FIGURES = {
    "add": p("M12 5 V19 M5 12 H19"),
    "align_bottom": p("M3 21 H21") + rect(6, 6, 4, 12) + rect(14, 11, 4, 7),
    "align_h_center": p("M12 2 V22") + rect(5, 5, 14, 4) + rect(8, 14, 8, 4),
    "align_left": p("M3 3 V21") + rect(6, 6, 12, 4) + rect(6, 14, 7, 4),
    "align_right": p("M21 3 V21") + rect(6, 6, 12, 4) + rect(11, 14, 7, 4),
    "align_top": p("M3 3 H21") + rect(6, 6, 4, 12) + rect(14, 6, 4, 7),
    "align_v_center": p("M2 12 H22") + rect(5, 5, 4, 14) + rect(14, 8, 4, 8),
    "beacon": circle(12, 12, 3, True) + p("M7 7 a7 7 0 0 0 0 10 M17 7 a7 7 0 0 1 0 10")
    + p("M4 4 a11 11 0 0 0 0 16 M20 4 a11 11 0 0 1 0 16"),
    "broken_recurrence": p("M20 12 a8 8 0 0 1 -13 6 M4 12 a8 8 0 0 1 13 -6") + p("M17 2 v4 h-4 M7 22 v-4 h4")
    + p("M3 3 L21 21"),
    "browser": rect(3, 4, 18, 16, 2) + p("M9 4 V20"),
    "cancel": circle(12, 12, 9) + p("M8 8 L16 16 M16 8 L8 16"),
    "change_orientation": rect(3, 10, 11, 11, 1) + p("M10 3 h4 a7 7 0 0 1 7 7 v1") + p("M18 8 l3 3 l3 -3"),
    "checkmark": p("M5 12 L10 17 L19 7"),
    "clear_edit": circle(12, 12, 9, True) + '<path d="M8.5 8.5 L15.5 15.5 M15.5 8.5 L8.5 15.5" stroke="#808080"/>',
    "close_popover": p("M6 6 L18 18 M18 6 L6 18"),
    "close_tooltip": p("M7 7 L17 17 M17 7 L7 17"),
    "cloud_connected": CLOUD + p("M9 13.5 l2 2 l4 -4"),
    # A padlock in the cloud: a site is set, but no one has logged in to it.
    "cloud_not_authenticated": CLOUD + '<g stroke-width="1.5">' + rect(9.5, 12.5, 5, 4, 0.5)
    + p("M10.5 12.5 v-1.5 a1.5 1.5 0 0 1 3 0 v1.5") + "</g>",
    "cloud_not_configured": CLOUD + p("M3 3 L21 21"),
    "commit": circle(12, 12, 4) + p("M2 12 H8 M16 12 H22"),
    "configure_controller": rect(3, 6, 18, 12, 2) + p("M7 10 v4 M11 10 v4") + circle(16, 12, 2),
    "configure_fixture_models": FIXTURE,
    "configure_interactions": rect(3, 8, 7, 8, 1) + rect(14, 8, 7, 8, 1) + p("M10 12 H14"),
    "configure_schedule": CALENDAR + p("M8 15 h2 M14 15 h2"),
    "configure_tags": p("M3 3 h8 l10 10 l-8 8 L3 11 Z") + circle(7.5, 7.5, 1.5),
    "delete": p("M4 6 H20 M9 6 V3 h6 v3") + p("M6 6 l1 15 h10 l1 -15") + p("M10 10 v7 M14 10 v7"),
    "discover_fixtures": circle(10, 10, 6) + p("M15 15 L21 21") + p("M8 8 h4 l1 4 H7 Z"),
    "distribute_horizontally": p("M3 3 V21 M21 3 V21") + rect(9, 7, 6, 10),
    "distribute_vertically": p("M3 3 H21 M3 21 H21") + rect(7, 9, 10, 6),
    "drag_handle": circle(9, 6, 1.5, True) + circle(15, 6, 1.5, True) + circle(9, 12, 1.5, True) + circle(15, 12, 1.5, True) + circle(9, 18, 1.5, True) + circle(15, 18, 1.5, True),
    "edit": p("M4 20 l1 -5 L16 4 l4 4 L9 19 Z") + p("M13 7 l4 4"),
    "edit_fixture_order": p("M4 6 h2 M4 12 h2 M4 18 h2") + p("M10 6 H20 M10 12 H20 M10 18 H20"),
    "edit_fixture_sampler": rect(3, 3, 18, 18, 2) + circle(8, 8, 1.5, True) + circle(16, 8, 1.5, True)
    + circle(8, 16, 1.5, True) + circle(16, 16, 1.5, True),
    "equals": p("M5 9 H19 M5 15 H19"),
    "filter": p("M3 4 H21 L14 12 V20 L10 18 V12 Z"),
    "fixture_array_tool/anti_clockwise_array": p("M12 4 a8 8 0 1 0 8 8") + p("M17 15 L20 12 L23 15")
    + circle(12, 12, 1.5, True),
    "fixture_array_tool/circle": circle(12, 5, 2, True) + circle(18.1, 8.5, 2, True) + circle(18.1, 15.5, 2, True)
    + circle(12, 19, 2, True) + circle(5.9, 15.5, 2, True) + circle(5.9, 8.5, 2, True),
    "fixture_array_tool/clockwise_array": p("M12 4 a8 8 0 1 1 -8 8") + p("M1 15 L4 12 L7 15")
    + circle(12, 12, 1.5, True),
    "fixture_array_tool/rect": rect(4, 4, 6, 6, 1) + rect(14, 4, 6, 6, 1) + rect(4, 14, 6, 6, 1) + rect(14, 14, 6, 6, 1),
    "finish": p("M5 21 V3 M5 4 h13 l-3 4 l3 4 H5"),
    "fixtures": FIXTURE,
    # Two fixtures on one address.
    "fixture_clash": p("M4 4 h6 l1.5 8 H2.5 Z") + p("M14 4 h6 l1.5 8 H12.5 Z") + p("M7 15 v5 M17 15 v5") + p("M10 18 h4"),
    "folder": p("M3 6 a1 1 0 0 1 1 -1 h5 l2 2 h9 a1 1 0 0 1 1 1 v11 a1 1 0 0 1 -1 1 H4 a1 1 0 0 1 -1 -1 Z"),
    "go_to_schedule_end": p("M5 6 L12 12 L5 18 M12 6 L19 12 L12 18") + p("M21 5 V19"),
    "go_to_schedule_start": p("M19 6 L12 12 L19 18 M12 6 L5 12 L12 18") + p("M3 5 V19"),
    "groups": circle(9, 9, 4) + circle(16, 14, 4) + p("M3 21 a6 6 0 0 1 12 0"),
    "hamburger_menu": p("M4 6 H20 M4 12 H20 M4 18 H20"),
    "highlight_fixtures": p("M9 3 h6 l2 7 H7 Z") + p("M12 13 v3 M6 15 l-2 2 M18 15 l2 2 M12 19 v2"),
    "information": circle(12, 12, 9) + p("M12 11 V17") + circle(12, 7.5, 1.2, True),
    "knockout": circle(12, 12, 9) + p("M6 18 L18 6"),
    "live_output": circle(12, 12, 2, True) + p("M8 8 a6 6 0 0 0 0 8 M16 8 a6 6 0 0 1 0 8") + p("M5 5 a10 10 0 0 0 0 14 M19 5 a10 10 0 0 1 0 14"),
    "log_in": p("M14 4 h5 a1 1 0 0 1 1 1 v14 a1 1 0 0 1 -1 1 h-5") + p("M3 12 H14 M10 8 l4 4 l-4 4"),
    # The way out of the door that log_in goes into.
    "log_out": p("M10 4 H5 a1 1 0 0 0 -1 1 v14 a1 1 0 0 0 1 1 h5") + p("M9 12 H20 M16 8 l4 4 l-4 4"),
    "lower": rect(9, 3, 12, 12, 1) + '<rect x="3" y="9" width="12" height="12" rx="1" fill="{c}" stroke="none"/>',
    "magic_wand": p("M4 20 L15 9") + p("M17 3 v4 M15 5 h4 M20 10 v2 M19 11 h2 M10 3 v2 M9 4 h2"),
    "media": rect(3, 5, 18, 14, 2) + '<path d="M10 9 L15 12 L10 15 Z" fill="{c}"/>',
    "media_fast_backward": '<path d="M12 6 L4 12 L12 18 Z M20 6 L12 12 L20 18 Z" fill="{c}"/>',
    "media_fast_forward": '<path d="M4 6 L12 12 L4 18 Z M12 6 L20 12 L12 18 Z" fill="{c}"/>',
    "media_pause": rect(6, 5, 4, 14, 1, True) + rect(14, 5, 4, 14, 1, True),
    "media_play": f'<path d="{PLAY}" fill="{{c}}"/>',
    "media_stop": rect(6, 6, 12, 12, 1, True),
    "notifications": BELL,
    "notifications_new": BELL + f'<circle cx="18" cy="6" r="3.5" fill="{ACTIVE}" stroke="none"/>',
    "properties": p("M4 6 H20 M4 12 H20 M4 18 H20") + circle(9, 6, 2, True) + circle(15, 12, 2, True)
    + circle(7, 18, 2, True),
    "raise": rect(3, 9, 12, 12, 1) + '<rect x="9" y="3" width="12" height="12" rx="1" fill="{c}" stroke="none"/>',
    "randomise": p("M3 7 h4 l10 10 h4 M3 17 h4 l3 -3 M14 10 l3 -3 h4") + p("M18 4 l3 3 l-3 3 M18 14 l3 3 l-3 3"),
    "redo": p("M20 9 H9 a5 5 0 0 0 0 10 h3") + p("M16 5 l4 4 l-4 4"),
    "reflect_horizontally": p("M12 3 V21") + p("M9 6 L3 18 H9 Z") + '<path d="M15 6 L21 18 H15 Z" fill="{c}"/>',
    "reflect_vertically": p("M3 12 H21") + p("M6 9 L18 3 V9 Z") + '<path d="M6 15 L18 21 V15 Z" fill="{c}"/>',
    "repeat": p("M4 11 V9 a3 3 0 0 1 3 -3 h13 M17 3 l3 3 l-3 3") + p("M20 13 v2 a3 3 0 0 1 -3 3 H4 M7 21 l-3 -3 l3 -3"),
    "reset": p("M4 12 a8 8 0 1 0 3 -6") + p("M3 3 v5 h5"),
    "scan_order_down": p("M6 4 V18 M12 4 V18 M18 4 V18") + p("M3 15 l3 3 l3 -3 M9 15 l3 3 l3 -3 M15 15 l3 3 l3 -3"),
    "scan_order_down_up": p("M6 4 V17 a3 3 0 0 0 6 0 V7 a3 3 0 0 1 6 0 V20") + p("M15 17 l3 3 l3 -3"),
    "scan_order_left": p("M6 6 H20 M6 12 H20 M6 18 H20") + p("M9 3 l-3 3 l3 3 M9 9 l-3 3 l3 3 M9 15 l-3 3 l3 3"),
    "scan_order_left_right": p("M20 6 H7 a3 3 0 0 0 0 6 H17 a3 3 0 0 1 0 6 H4") + p("M7 15 l-3 3 l3 3"),
    "scan_order_right": p("M4 6 H18 M4 12 H18 M4 18 H18") + p("M15 3 l3 3 l-3 3 M15 9 l3 3 l-3 3 M15 15 l3 3 l-3 3"),
    "scan_order_right_left": p("M4 6 H17 a3 3 0 0 1 0 6 H7 a3 3 0 0 0 0 6 H20") + p("M17 15 l3 3 l-3 3"),
    "scan_order_up": p("M6 6 V20 M12 6 V20 M18 6 V20") + p("M3 9 l3 -3 l3 3 M9 9 l3 -3 l3 3 M15 9 l3 -3 l3 3"),
    "scan_order_up_down": p("M6 20 V7 a3 3 0 0 1 6 0 V17 a3 3 0 0 0 6 0 V4") + p("M15 7 l3 -3 l3 3"),
    "scenes": rect(3, 7, 14, 12, 2) + p("M7 4 h12 a2 2 0 0 1 2 2 v9"),
    "send_to_back": rect(3, 3, 10, 10, 1, True) + rect(11, 11, 10, 10, 1) + rect(7, 7, 10, 10, 1),
    "send_to_front": rect(3, 3, 10, 10, 1) + rect(11, 11, 10, 10, 1) + rect(7, 7, 10, 10, 1, True),
    "set_location": p("M12 22 s-7 -7 -7 -12 a7 7 0 0 1 14 0 c0 5 -7 12 -7 12 Z") + circle(12, 10, 2.5),
    "settings": GEAR,
    "show_error": circle(12, 12, 9) + p("M12 7 V13") + circle(12, 16.5, 1.2, True),
    "show_grid": rect(3, 3, 18, 18, 1) + p("M9 3 V21 M15 3 V21 M3 9 H21 M3 15 H21"),
    "show_more": circle(5, 12, 1.8, True) + circle(12, 12, 1.8, True) + circle(19, 12, 1.8, True),
    "show_more_active": rect(1, 7, 22, 10, 5) + circle(6, 12, 1.6, True) + circle(12, 12, 1.6, True)
    + circle(18, 12, 1.6, True),
    "show_password": p("M2 12 s4 -7 10 -7 s10 7 10 7 s-4 7 -10 7 s-10 -7 -10 -7 Z") + circle(12, 12, 3),
    "snap": p("M6 3 v9 a6 6 0 0 0 12 0 V3") + p("M6 8 h4 M14 8 h4"),
    "spaces": p("M3 10 L12 3 L21 10 V21 H3 Z") + p("M9 21 V14 h6 v7"),
    "start_corner_bottom_left": rect(4, 4, 16, 16, 1) + circle(8, 16, 2.5, True),
    "start_corner_bottom_right": rect(4, 4, 16, 16, 1) + circle(16, 16, 2.5, True),
    "start_corner_top_left": rect(4, 4, 16, 16, 1) + circle(8, 8, 2.5, True),
    "start_corner_top_right": rect(4, 4, 16, 16, 1) + circle(16, 8, 2.5, True),
    "stations": rect(4, 3, 16, 18, 2) + rect(7, 6, 10, 8, 1) + circle(12, 17.5, 1.2, True),
    "suggestion_ignored": circle(12, 12, 9) + p("M5.6 5.6 L18.4 18.4"),
    "tag": p("M3 3 h8 l10 10 l-8 8 L3 11 Z") + circle(7.5, 7.5, 1.5, True),
    "toggle_theme": circle(12, 12, 8) + '<path d="M12 4 a8 8 0 0 1 0 16 Z" fill="{c}"/>',
    "tools": p("M14 6 a4 4 0 0 0 5 5 l-9 9 a2 2 0 0 1 -3 -3 l9 -9 a4 4 0 0 0 -2 -2 Z") + p("M3 5 l4 4 M5 3 l4 4"),
    "undo": p("M4 9 H15 a5 5 0 0 1 0 10 h-3") + p("M8 5 l-4 4 l4 4"),
    "upload_firmware": UPLOAD + p("M9 18 h6"),
    "upload_project": UPLOAD,
    "upload_project_dirty": UPLOAD + f'<circle cx="19" cy="5" r="3.5" fill="{ACTIVE}" stroke="none"/>',
    "view_log": rect(4, 3, 16, 18, 2) + p("M8 8 H16 M8 12 H16 M8 16 H13"),
    "view_web_interface": circle(12, 12, 9) + p("M3 12 H21") + p("M12 3 c-5 5 -5 13 0 18 c5 -5 5 -13 0 -18"),
    "zoom_fit": p("M3 8 V3 h5 M16 3 h5 v5 M21 16 v5 h-5 M8 21 H3 v-5") + rect(8, 8, 8, 8, 1),
    "zoom_in": circle(10, 10, 6) + p("M15 15 L21 21") + p("M10 7 v6 M7 10 h6"),
    "zoom_one_to_one": text(12, 16, "1:1", 10) + rect(2, 4, 20, 16, 2),
    "zoom_out": circle(10, 10, 6) + p("M15 15 L21 21") + p("M7 10 h6"),
}

# Checkable tools: their "on" drawing, shared by both themes.
ACTIVE_VARIANTS = [
    "beacon", "browser", "filter", "highlight_fixtures", "knockout", "live_output", "magic_wand",
    "properties", "repeat", "show_grid", "show_password", "snap", "tools",
]

LOGO = {
    "app_logo": '<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">'
    '<circle cx="48" cy="48" r="44" fill="none" stroke="{c}" stroke-width="6"/>'
    '<path d="M26 28 L48 70 L70 28" fill="none" stroke="#0080ff" stroke-width="9" '
    'stroke-linecap="round" stroke-linejoin="round"/></svg>\n',
    "vendor_logo": '<svg xmlns="http://www.w3.org/2000/svg" width="160" height="40" viewBox="0 0 160 40">'
    '<rect x="2" y="2" width="36" height="36" rx="8" fill="none" stroke="{c}" stroke-width="4"/>'
    '<path d="M12 12 h16 v16 h-16 Z" fill="{c}"/>'
    '<rect x="48" y="12" width="108" height="6" rx="3" fill="{c}"/>'
    '<rect x="48" y="24" width="70" height="6" rx="3" fill="{c}"/></svg>\n',
}

# The plan pictures of the wall-mounted touch panels, drawn on a station's pale disc: a
# rounded panel with its screen inset, each panel as wide as its screen size makes it (5, 8
# and 10 inch). The panel's face is filled with the other theme's ink, so that the themed
# strokes read on the disc in either theme.
STATION_PICTURES = {
    "vgw5": rect(4, 4, 16, 16, 3, ground=True) + rect(7.5, 7.5, 9, 9, 0.5),
    "vgw8": rect(2, 5, 20, 14, 3, ground=True) + rect(5.5, 8.5, 13, 7, 0.5),
    "vgwa": rect(1, 6, 22, 12, 3, ground=True) + rect(4.5, 9.5, 15, 5, 0.5),
}

SEARCH = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
          '<circle cx="6.5" cy="6.5" r="4.5" fill="none" stroke="{c}" stroke-width="1.6"/>'
          '<line x1="9.8" y1="9.8" x2="14" y2="14" stroke="{c}" stroke-width="2" stroke-linecap="round"/>'
          '</svg>\n')


# The scene discs on the canvas: one drawing per scene type, dark on the disc's pale tint of
# its space's colour, and white on the highlight colour while the scene is selected.
SCENE_INK = "#1f1f1f"
SCENE_SELECTED_INK = "#ffffff"
SCENE_ICONS = {
    # A static look: a lamp with its rays.
    "static": circle(12, 13, 4.5) + p("M12 3 v2.5 M4 13 h2.5 M17.5 13 H20 M6.3 7.3 l1.8 1.8 M17.7 7.3 l-1.8 1.8")
    + p("M9.5 20 h5"),
    # A dynamic look: a wave that keeps moving.
    "dynamic": p("M3 9 c3 -5 6 -5 9 0 s6 5 9 0") + p("M3 16 c3 -5 6 -5 9 0 s6 5 9 0"),
    # A timeline: cues along time with the playhead across them.
    "timeline": p("M4 7 h7 M8 12 h9 M5 17 h6") + p("M14 4 V20") + p("M12 4 h4"),
}

# Cursor pictures drawn on the canvas: dark arrows with a light outline, legible on any
# background and in either theme.
CURSORS = {
    "resize_cursor": '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
    '<path d="M4 4 L10 4 L8 6 L18 16 L20 14 L20 20 L14 20 L16 18 L6 8 L4 10 Z" fill="#0f0f0f" '
    'stroke="#fcfcfc" stroke-width="1.5" stroke-linejoin="round"/></svg>\n',
}


# The pictures of the network view's cards: one per own controller and device model, drawn
# as raster files because the card takes its picture's size from the file. Figures on a
# 48-unit grid, drawn at 64 px and at 128 px (the "@2x" file a scale of 2 picks); the faces
# are filled with the other theme's ink as the plan's station pictures are, the status lights
# in the accent colour. A figure is a list of (shape, paint) pairs painted in order: a shape
# is a signed distance in units (negative inside), a paint "fill", "ground", "accent" or a
# stroke width.
def sd_round_rect(x, y, w, h, r):
    cx, cy, hw, hh = x + w / 2, y + h / 2, w / 2 - r, h / 2 - r

    def distance(px, py):
        qx, qy = abs(px - cx) - hw, abs(py - cy) - hh
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return distance, (x, y, x + w, y + h)


def sd_circle(cx, cy, r):
    return (lambda px, py: math.hypot(px - cx, py - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def sd_segment(x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length = dx * dx + dy * dy

    def distance(px, py):
        t = 0 if length == 0 else min(max(((px - x0) * dx + (py - y0) * dy) / length, 0), 1)
        return math.hypot(px - x0 - t * dx, py - y0 - t * dy)
    return distance, (min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1))


STROKE = 2.5


def panel(x, y, w, h, screen):
    # A wall-mounted touch panel: the rounded face and its screen.
    sx, sy, sw, sh = screen
    return [(sd_round_rect(x, y, w, h, 5), "ground"), (sd_round_rect(x, y, w, h, 5), STROKE),
            (sd_round_rect(sx, sy, sw, sh, 1), STROKE)]


def module(x, y, w, h):
    # A rail-mounted box with its status light at the top right.
    return [(sd_round_rect(x, y, w, h, 3), "ground"), (sd_round_rect(x, y, w, h, 3), STROKE),
            (sd_circle(x + w - 6, y + 6, 2), "accent")]


DEVICE_PICTURES = {
    # The controller: a wide box with a row of terminals along its top, a label strip and
    # its network socket.
    "vgk": module(4, 12, 40, 28)
    + [(sd_round_rect(8 + 6 * i, 7, 4, 5, 0.5), STROKE) for i in range(4)]
    + [(sd_segment(9, 22, 26, 22), STROKE), (sd_segment(9, 28, 20, 28), STROKE),
       (sd_round_rect(30, 27, 9, 8, 1), STROKE), (sd_segment(32.5, 27, 36.5, 27), STROKE * 1.6)],
    # The touch panels, each as wide as its screen size makes it (5, 8 and 10 inch).
    "vgw5": panel(9, 9, 30, 30, (15, 15, 18, 18)),
    "vgw8": panel(4, 11, 40, 26, (10, 16, 28, 16)),
    "vgwa": panel(2, 13, 44, 22, (8, 18, 32, 12)),
    # The remote devices: a narrow box with four outputs, round sockets on the D4 and screw
    # terminals on the G4.
    "kuvd4": module(8, 8, 32, 32) + [(sd_segment(13, 16, 26, 16), STROKE)]
    + [(sd_circle(13.5 + 7 * i, 31, 2.5), STROKE) for i in range(4)],
    "kuvg4": module(8, 8, 32, 32) + [(sd_segment(13, 16, 26, 16), STROKE)]
    + [(sd_round_rect(11 + 7 * i, 26, 5, 9, 0.5), STROKE) for i in range(4)]
    + [(sd_circle(13.5 + 7 * i, 30.5, 1.2), "ground") for i in range(4)],
}

# The recent-files list's Browse row: a folder opening, in the accent colour that reads on
# either theme's ground.
BROWSE_PICTURE = [(sd_segment(7, 14, 7, 38), STROKE), (sd_segment(7, 38, 41, 38), STROKE),
                  (sd_segment(41, 38, 41, 19), STROKE), (sd_segment(41, 19, 24, 19), STROKE),
                  (sd_segment(24, 19, 20, 14), STROKE), (sd_segment(20, 14, 7, 14), STROKE),
                  (sd_segment(24, 32, 24, 24), STROKE), (sd_segment(20, 27, 24, 23), STROKE),
                  (sd_segment(28, 27, 24, 23), STROKE)]


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))


def rasterise(figure, pixels, colours):
    """Straight-alpha RGBA bytes of the figure at pixels x pixels, each edge smoothed over one
    pixel from its distance."""
    scale = pixels / 48
    image = [[0.0, 0.0, 0.0, 0.0] for _ in range(pixels * pixels)]
    for (distance, box), paint in figure:
        width = paint if isinstance(paint, (int, float)) else 0
        colour = colours["fill" if width else paint]
        margin = width / 2 + 1 / scale
        x0, y0 = max(int((box[0] - margin) * scale), 0), max(int((box[1] - margin) * scale), 0)
        x1 = min(int((box[2] + margin) * scale) + 1, pixels)
        y1 = min(int((box[3] + margin) * scale) + 1, pixels)
        for py in range(y0, y1):
            for px in range(x0, x1):
                d = distance((px + 0.5) / scale, (py + 0.5) / scale)
                if width:
                    d = abs(d) - width / 2
                alpha = min(max(0.5 - d * scale, 0), 1)
                if alpha <= 0:
                    continue
                dest = image[py * pixels + px]
                out = alpha + dest[3] * (1 - alpha)
                for k in range(3):
                    dest[k] = (colour[k] * alpha + dest[k] * dest[3] * (1 - alpha)) / out
                dest[3] = out
    rows = []
    for py in range(pixels):
        row = bytearray([0])
        for px in range(pixels):
            row += bytes(int(v * 255 + 0.5) for v in image[py * pixels + px])
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, figure, pixels, colours):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", pixels, pixels, 8, 6, 0, 0, 0)
    data = zlib.compress(rasterise(figure, pixels, colours), 9)
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def write_png_pair(path, figure, pixels, colours):
    write_png(path + ".png", figure, pixels, colours)
    write_png(path + "@2x.png", figure, 2 * pixels, colours)


def svg(body, ink):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" '
            f'fill="none" stroke="{ink}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">'
            + body.replace("{c}", ink) + "</svg>\n")


def write(path, content):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(content)


# Drawn on the accent-coloured walkthrough bubble, whose text is light in both themes.
ON_ACCENT = {"close_tooltip"}


def main():
    assert len(FIGURES) == 110, len(FIGURES)
    for theme, ink in THEME_INK.items():
        for name, body in FIGURES.items():
            write(f"{theme}/icons/{name}.svg", svg(body, THEME_INK["dark"] if name in ON_ACCENT else ink))
        for name, drawing in LOGO.items():
            write(f"{theme}/images/{name}.svg", drawing.replace("{c}", ink))
        write(f"{theme}/korvel_widgets/icons/search.svg", SEARCH.replace("{c}", ink))
        ground = THEME_INK["light" if theme == "dark" else "dark"]
        for name, body in STATION_PICTURES.items():
            write(f"{theme}/images/{name}.svg", svg(body.replace("{g}", ground), ink))
        colours = {"fill": rgb(ink), "ground": rgb(ground), "accent": rgb(ACTIVE)}
        for name, figure in DEVICE_PICTURES.items():
            write_png_pair(f"{theme}/images/{name}", figure, 64, colours)
    for name, body in FIGURES.items():
        write(f"icons/{name}_disabled.svg", svg(body, DISABLED))
    for name in ACTIVE_VARIANTS + ["checkmark"]:
        write(f"icons/{name}_active.svg", svg(FIGURES[name], ACTIVE))
        write(f"icons/{name}_active_disabled.svg", svg(FIGURES[name], ACTIVE_DISABLED))
    write("icons/checkmark_partial_active.svg", svg(p("M6 12 H18"), ACTIVE))
    for name, body in SCENE_ICONS.items():
        write(f"icons/scene_{name}.svg", svg(body, SCENE_INK))
        write(f"icons/scene_{name}_selected.svg", svg(body, SCENE_SELECTED_INK))
    accent = rgb(ACTIVE)
    write_png_pair("icons/32x32/open_project", BROWSE_PICTURE, 32, {"fill": accent})
    for name, drawing in CURSORS.items():
        write(f"cursors/{name}.svg", drawing)


if __name__ == "__main__":
    main()
