package org.springfling.game;

import android.app.Activity;

/** Stand-in for the game's activity, which keeps the running one in a static field. */
public class SpringflingActivity extends Activity {
    public static Activity currentActivity = new SpringflingActivity();
}
