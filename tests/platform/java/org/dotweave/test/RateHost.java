package org.dotweave.test;

// Stands in for the host activity: records each rating request.
public class RateHost {
    public static int calls = 0;

    public static void openRate() {
        calls++;
    }
}
