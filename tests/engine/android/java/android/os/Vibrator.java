package android.os;

import java.util.Arrays;
import org.springfling.test.TestControl;

/** Stand-in for the vibrator service: records every call; checks like the platform. */
public class Vibrator {
    private static void enter() {
        if (TestControl.vibrateThrows) {
            throw new IllegalStateException("vibrator service died");
        }
    }

    public void vibrate(long milliseconds) {
        enter();
        TestControl.record("vibrate(" + milliseconds + ")");
    }

    public void vibrate(long[] pattern, int repeat) {
        enter();
        if (repeat < -1 || repeat >= pattern.length) {
            throw new ArrayIndexOutOfBoundsException("repeat " + repeat);
        }
        TestControl.record("vibrate(" + Arrays.toString(pattern) + ", " + repeat + ")");
    }

    public void vibrate(VibrationEffect effect) {
        enter();
        TestControl.requireApi(26, "Vibrator.vibrate(VibrationEffect)");
        if (effect == null) {
            throw new NullPointerException("effect");
        }
        TestControl.record("vibrate(" + effect + ")");
    }

    public void cancel() {
        TestControl.record("cancel()");
    }
}
