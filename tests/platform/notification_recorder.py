#!/usr/bin/python3
# A desktop notification service of the test's own (org.freedesktop.Notifications on the session
# bus): writes each notification it is sent to FOLDER/notice-N.json, N counting from 1, and makes
# FOLDER/ready once it owns the name.
#   notification_recorder.py FOLDER
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Recorder(dbus.service.Object):
    def __init__(self, bus, folder):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.folder = folder
        self.count = 0

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        notice = {"app": str(app), "icon": str(icon), "summary": str(summary), "body": str(body),
                  "hints": {str(k): str(v) for k, v in hints.items()}}
        path = os.path.join(self.folder, "notice-%d.json" % self.count)
        with open(path + ".part", "w", encoding="utf-8") as out:
            json.dump(notice, out, ensure_ascii=False)
        os.rename(path + ".part", path)
        return self.count

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("quarnelbox-test", "quarnelbox", "1", "1.2")

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, notice_id):
        pass


def main():
    folder = sys.argv[1]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    recorder = Recorder(bus, folder)
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    open(os.path.join(folder, "ready"), "w").close()
    GLib.MainLoop().run()


main()
