package android.app;

import org.springfling.test.TestControl;

/** Stand-in for the platform's activity: only the system-service lookup. */
public class Activity {
    public Object getSystemService(String name) {
        TestControl.record("getSystemService(" + name + ")");
        if ("vibrator".equals(name) && TestControl.vibratorPresent) {
            return TestControl.vibrator;
        }
        return null;
    }
}
