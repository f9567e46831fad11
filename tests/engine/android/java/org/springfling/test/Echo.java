package org.springfling.test;

import java.util.Arrays;

/** Answers with what crossed the bridge, for the bridge's own tests. */
public class Echo {
    public static Echo first = new Echo("first");
    public static Echo none = null;
    public static int number = 5;
    public static int entered = 0;

    private final String name;

    public Echo(String name) {
        this.name = name;
    }

    @Override
    public String toString() {
        return name;
    }

    /** The text's code points as U+XXXX, so that the answer is plain ASCII. */
    private static String codePoints(String s) {
        StringBuilder out = new StringBuilder("[");
        s.codePoints().forEach(cp -> out.append(out.length() > 1 ? " " : "")
                .append(String.format("U+%04X", cp)));
        return out.append("] (").append(s.length()).append(')').toString();
    }

    public static Echo make(String name) {
        ++entered;
        return new Echo(name);
    }

    public static String nameOf(Echo echo) {
        ++entered;
        return echo == null ? "null" : echo.name;
    }

    public String describe(long l, int i, long[] ls, int[] is, String s, Echo other) {
        ++entered;
        return name + ": J=" + l + " I=" + i + " [J=" + Arrays.toString(ls) + " [I="
                + Arrays.toString(is) + " S=" + codePoints(s) + " O=" + other;
    }

    public Object self() {
        ++entered;
        return this;
    }

    public Object nothing() {
        ++entered;
        return null;
    }

    public void touch(Object anything) {
        ++entered;
    }

    public void fail(String message) {
        ++entered;
        throw new IllegalStateException(message);
    }
}
