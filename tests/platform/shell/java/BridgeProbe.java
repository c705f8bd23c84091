package com.quandor.qndtest;

// Static methods the embedded-VM test calls through the Java bridge.
public class BridgeProbe {
  private static String remembered = "";

  public static void remember(String text) { remembered = text; }

  public static String recall() { return remembered; }

  public static String echo(String text) { return "<" + text + ">"; }

  // Length in UTF-16 units, so the test sees how a text crossed the bridge.
  public static int units(String text) { return text.length(); }

  public static boolean isEmpty(String text) { return text.isEmpty(); }

  public static boolean not(boolean flag) { return !flag; }

  public static String describe(String text, int count, boolean flag, double real) {
    return text + "|" + count + "|" + flag + "|" + real;
  }

  public static String[] split(String text) { return text.split(","); }

  public static String join(String[] parts) { return String.join("+", parts); }

  public static String nothing() { return null; }

  public static String fail(String why) { throw new IllegalStateException(why); }

  public static String threadName() { return Thread.currentThread().getName(); }
}
