package android.os;

import java.util.Arrays;
import org.springfling.test.TestControl;

/** Stand-in for the platform's vibration effects (API level 26 on), with its argument checks. */
public final class VibrationEffect {
    private final String text;

    private VibrationEffect(String text) {
        this.text = text;
    }

    @Override
    public String toString() {
        return text;
    }

    private static void checkAmplitude(int amplitude, int lowest) {
        if (amplitude != -1 && (amplitude < lowest || amplitude > 255)) {
            throw new IllegalArgumentException("amplitude " + amplitude);
        }
    }

    private static void checkWaveform(long[] timings, int repeat) {
        boolean any = false;
        for (long t : timings) {
            if (t < 0) {
                throw new IllegalArgumentException("negative timing");
            }
            any |= t > 0;
        }
        if (!any) {
            throw new IllegalArgumentException("no timing above zero");
        }
        if (repeat < -1 || repeat >= timings.length) {
            throw new IllegalArgumentException("repeat " + repeat);
        }
    }

    public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
        TestControl.requireApi(26, "VibrationEffect.createOneShot");
        if (milliseconds <= 0) {
            throw new IllegalArgumentException("milliseconds " + milliseconds);
        }
        checkAmplitude(amplitude, 1);
        return new VibrationEffect("oneShot(" + milliseconds + ", " + amplitude + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int[] amplitudes, int repeat) {
        TestControl.requireApi(26, "VibrationEffect.createWaveform");
        if (timings.length != amplitudes.length) {
            throw new IllegalArgumentException("timings and amplitudes differ in length");
        }
        for (int a : amplitudes) {
            checkAmplitude(a, 0);
        }
        checkWaveform(timings, repeat);
        return new VibrationEffect("waveform(" + Arrays.toString(timings) + ", "
                + Arrays.toString(amplitudes) + ", " + repeat + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int repeat) {
        TestControl.requireApi(26, "VibrationEffect.createWaveform");
        checkWaveform(timings, repeat);
        return new VibrationEffect("waveform(" + Arrays.toString(timings) + ", " + repeat + ")");
    }
}
