package org.springfling.test;

import android.os.Vibrator;
import java.util.ArrayList;
import java.util.List;
import org.springfling.game.SpringflingActivity;

/** What the tests set on the stand-in platform, and what it was asked to do. */
public final class TestControl {
    public static int apiLevel = 26;
    public static boolean vibratorPresent = true;
    public static boolean vibrateThrows = false;
    public static boolean recordCalls = true;
    public static long callCount = 0;
    public static final Vibrator vibrator = new Vibrator();
    private static final List<String> calls = new ArrayList<>();

    private TestControl() {}

    public static void record(String call) {
        ++callCount;
        if (recordCalls) {
            calls.add(call);
        }
    }

    public static void requireApi(int level, String what) {
        if (apiLevel < level) {
            throw new UnsupportedOperationException(what + " needs API level " + level);
        }
    }

    /** The calls since the last time, one a line. */
    public static String takeCalls() {
        String text = String.join("\n", calls);
        calls.clear();
        return text;
    }

    public static void reset(boolean activityPresent) {
        apiLevel = 26;
        vibratorPresent = true;
        vibrateThrows = false;
        recordCalls = true;
        callCount = 0;
        calls.clear();
        SpringflingActivity.currentActivity = activityPresent ? new SpringflingActivity() : null;
    }

    public static void collect() {
        System.gc();
    }
}
